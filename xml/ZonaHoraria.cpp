#include "xml/ZonaHoraria.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>

#include "xml/ArquivoLimitado.h"

namespace quorel {

namespace {

using namespace std::chrono;

// The largest zone in the database is a few KB; anything near this is not a zone.
constexpr std::size_t kLimiteZona = std::size_t{256} << 10;

// A cursor over bytes that refuses to read past the end.
class TLeitura {
 public:
  explicit TLeitura(std::string_view b) : FBytes(b) {}
  bool Resta(std::size_t n) const { return n <= FBytes.size() - FPos; }
  std::uint64_t Numero(std::size_t largura) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < largura; ++i) v = (v << 8) | static_cast<unsigned char>(FBytes[FPos + i]);
    FPos += largura;
    return v;
  }
  std::string_view Trecho(std::size_t n) {
    const std::string_view r = FBytes.substr(FPos, n);
    FPos += n;
    return r;
  }
  std::string_view Resto() const { return FBytes.substr(FPos); }

 private:
  std::string_view FBytes;
  std::size_t FPos = 0;
};

struct TCabecalho {
  char Versao = 0;
  std::uint64_t IsUt = 0, IsStd = 0, Leap = 0, Tempos = 0, Tipos = 0, Caracteres = 0;

  std::uint64_t TamanhoDoBloco(std::size_t largura) const {
    return Tempos * largura + Tempos + Tipos * 6 + Caracteres + Leap * (largura + 4) + IsStd + IsUt;
  }
};

std::optional<TCabecalho> LerCabecalho(TLeitura& l) {
  if (!l.Resta(44) || l.Trecho(4) != "TZif") return std::nullopt;
  TCabecalho c;
  c.Versao = l.Trecho(1)[0];
  l.Trecho(15);
  c.IsUt = l.Numero(4);
  c.IsStd = l.Numero(4);
  c.Leap = l.Numero(4);
  c.Tempos = l.Numero(4);
  c.Tipos = l.Numero(4);
  c.Caracteres = l.Numero(4);
  if (c.Tipos == 0 || c.Tipos > 256 || !l.Resta(c.TamanhoDoBloco(8))) return std::nullopt;
  return c;
}

std::int64_t ComSinal(std::uint64_t v, std::size_t largura) {
  const std::uint64_t bitSinal = std::uint64_t{1} << (largura * 8 - 1);
  return (v & bitSinal) != 0 ? static_cast<std::int64_t>(v) - static_cast<std::int64_t>(bitSinal << 1)
                             : static_cast<std::int64_t>(v);
}

// POSIX TZ text, parsed left to right; every reader returns false on anything unexpected.
class TTextoPosix {
 public:
  explicit TTextoPosix(std::string_view t) : FT(t) {}
  bool Fim() const { return FPos == FT.size(); }
  bool Ve(char c) const { return FPos < FT.size() && FT[FPos] == c; }
  bool Pula(char c) {
    if (!Ve(c)) return false;
    ++FPos;
    return true;
  }
  bool Nome() {
    if (Pula('<')) {
      const std::size_t f = FT.find('>', FPos);
      if (f == std::string_view::npos || f - FPos < 3) return false;
      FPos = f + 1;
      return true;
    }
    std::size_t n = 0;
    while (FPos + n < FT.size() &&
           ((FT[FPos + n] >= 'A' && FT[FPos + n] <= 'Z') || (FT[FPos + n] >= 'a' && FT[FPos + n] <= 'z')))
      ++n;
    FPos += n;
    return n >= 3;
  }
  bool Inteiro(int& v, int maximo) {
    std::size_t n = 0;
    v = 0;
    while (FPos < FT.size() && FT[FPos] >= '0' && FT[FPos] <= '9' && n < 3) {
      v = v * 10 + (FT[FPos++] - '0');
      ++n;
    }
    return n > 0 && v <= maximo;
  }
  // [+-]hh[:mm[:ss]] in seconds; hours up to 167 as the extended form allows.
  bool Hora(int& segundos) {
    const int sinal = Pula('-') ? -1 : (Pula('+'), 1);
    int h = 0, m = 0, s = 0;
    if (!Inteiro(h, 167)) return false;
    if (Pula(':') && (!Inteiro(m, 59) || (Pula(':') && !Inteiro(s, 59)))) return false;
    segundos = sinal * (h * 3600 + m * 60 + s);
    return true;
  }
  bool Dia(TRegraPosix::TDia& d) {
    using enum TRegraPosix::TDia::TForma;
    if (Pula('M')) {
      d.Forma = fdMesSemanaDia;
      if (!Inteiro(d.Mes, 12) || d.Mes < 1 || !Pula('.') || !Inteiro(d.Semana, 5) || d.Semana < 1 ||
          !Pula('.') || !Inteiro(d.DiaSemana, 6))
        return false;
    } else if (Pula('J')) {
      d.Forma = fdJuliano365;
      if (!Inteiro(d.Dia, 365) || d.Dia < 1) return false;
    } else {
      d.Forma = fdJuliano366;
      if (!Inteiro(d.Dia, 365)) return false;
    }
    return !Pula('/') || Hora(d.Segundos);
  }

 private:
  std::string_view FT;
  std::size_t FPos = 0;
};

// Local seconds since 1970 of a rule's day and time in `ano`.
std::int64_t MomentoLocal(const TRegraPosix::TDia& d, int ano) {
  using enum TRegraPosix::TDia::TForma;
  const year a{ano};
  sys_days dia;
  switch (d.Forma) {
    case fdMesSemanaDia: {
      const auto mes = month{static_cast<unsigned>(d.Mes)};
      const auto semana = weekday{static_cast<unsigned>(d.DiaSemana)};
      const sys_days ultimo = year_month_weekday_last{a, mes, weekday_last{semana}};
      dia = d.Semana == 5 ? ultimo
                          : sys_days{year_month_weekday{
                                a, mes, weekday_indexed{semana, static_cast<unsigned>(d.Semana)}}};
      if (d.Semana != 5 && year_month_day{dia}.month() != mes) dia = ultimo;
      break;
    }
    case fdJuliano365:
      // February 29 is never counted.
      dia = sys_days{a / January / 1} + days{d.Dia - 1};
      if (a.is_leap() && d.Dia >= 60) dia += days{1};
      break;
    case fdJuliano366:
      dia = sys_days{a / January / 1} + days{d.Dia};
      break;
  }
  return dia.time_since_epoch().count() * 86400 + d.Segundos;
}

}  // namespace

std::optional<TRegraPosix> TRegraPosix::Ler(std::string_view texto) {
  TTextoPosix t(texto);
  TRegraPosix r;
  int oeste = 0;
  if (!t.Nome() || !t.Hora(oeste)) return std::nullopt;
  r.PadraoSeg = -oeste;
  if (t.Fim()) return r;
  if (!t.Nome()) return std::nullopt;
  r.VeraoSeg = r.PadraoSeg + 3600;
  if (!t.Ve(',') && !t.Fim()) {
    if (!t.Hora(oeste)) return std::nullopt;
    r.VeraoSeg = -oeste;
  }
  // A zone with daylight time and no rule: POSIX leaves it to the implementation; refuse rather than guess.
  if (!t.Pula(',') || !t.Dia(r.Inicio) || !t.Pula(',') || !t.Dia(r.Fim) || !t.Fim()) return std::nullopt;
  return r;
}

TDeslocamentoZona TRegraPosix::EmUTC(std::int64_t segundos) const {
  if (!VeraoSeg) return {PadraoSeg / 60, false};
  const int ano =
      static_cast<int>(year_month_day{floor<days>(sys_seconds{seconds{segundos + PadraoSeg}})}.year());
  const std::int64_t inicio = MomentoLocal(Inicio, ano) - PadraoSeg;
  const std::int64_t fim = MomentoLocal(Fim, ano) - *VeraoSeg;
  // In the southern hemisphere the period starts late in one year and ends early in the next.
  const bool verao =
      inicio < fim ? (segundos >= inicio && segundos < fim) : !(segundos >= fim && segundos < inicio);
  return {(verao ? *VeraoSeg : PadraoSeg) / 60, verao};
}

std::optional<TZonaHoraria> TZonaHoraria::Carregar(std::string_view nome) {
  // A zone name is a relative path inside the database, never a way out of it.
  if (nome.empty() || nome.front() == '/' || nome.find("..") != std::string_view::npos) return std::nullopt;
  const char* base = std::getenv("TZDIR");
  const std::string pasta = base != nullptr && *base != '\0' ? base : "/usr/share/zoneinfo";
  try {
    return Ler(LerArquivoLimitado(pasta + "/" + std::string(nome), kLimiteZona, "Fuso horário"));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<TZonaHoraria> TZonaHoraria::Ler(std::string_view bytes) {
  TLeitura l(bytes);
  std::optional<TCabecalho> c = LerCabecalho(l);
  if (!c) return std::nullopt;
  std::size_t largura = 4;
  if (c->Versao >= '2') {
    // The 64-bit block follows the 32-bit one and supersedes it.
    l.Trecho(c->TamanhoDoBloco(4));
    c = LerCabecalho(l);
    if (!c) return std::nullopt;
    largura = 8;
  }
  TZonaHoraria z;
  for (std::uint64_t i = 0; i < c->Tempos; ++i) {
    const std::int64_t t = ComSinal(l.Numero(largura), largura);
    if (!z.FTransicoes.empty() && t <= z.FTransicoes.back()) return std::nullopt;
    z.FTransicoes.push_back(t);
  }
  for (std::uint64_t i = 0; i < c->Tempos; ++i) {
    const auto tipo = static_cast<std::uint8_t>(l.Numero(1));
    if (tipo >= c->Tipos) return std::nullopt;
    z.FTipoApos.push_back(tipo);
  }
  for (std::uint64_t i = 0; i < c->Tipos; ++i) {
    const std::int64_t desvio = ComSinal(l.Numero(4), 4);
    const bool verao = l.Numero(1) != 0;
    l.Numero(1);  // designation index
    if (desvio <= -89999 || desvio >= 93600) return std::nullopt;
    z.FTipos.push_back({static_cast<int>(desvio / 60), verao});
  }
  l.Trecho(c->Caracteres + c->Leap * (largura + 4) + c->IsStd + c->IsUt);
  if (largura == 8) {
    const std::string_view resto = l.Resto();
    if (resto.size() < 2 || resto.front() != '\n') return std::nullopt;
    const std::size_t fim = resto.find('\n', 1);
    if (fim == std::string_view::npos) return std::nullopt;
    const std::string_view regra = resto.substr(1, fim - 1);
    if (!regra.empty()) {
      z.FRegra = TRegraPosix::Ler(regra);
      if (!z.FRegra) return std::nullopt;
    }
  }
  return z;
}

TDeslocamentoZona TZonaHoraria::EmUTC(std::int64_t segundos) const {
  if (FTransicoes.empty() || segundos < FTransicoes.front())
    return FTransicoes.empty() && FRegra ? FRegra->EmUTC(segundos) : FTipos.front();
  if (segundos >= FTransicoes.back() && FRegra) return FRegra->EmUTC(segundos);
  const auto p = std::upper_bound(FTransicoes.begin(), FTransicoes.end(), segundos);
  return FTipos[FTipoApos[static_cast<std::size_t>(p - FTransicoes.begin() - 1)]];
}

TDeslocamentoZona TZonaHoraria::EmLocal(std::int64_t segundosLocais) const {
  // The offset a day earlier is the one before any change near this time: kept while it still
  // describes this wall-clock time (so a repeated hour reads as its first pass), else the one after
  // (so a skipped hour reads as the clock already moved, as mktime does).
  const TDeslocamentoZona antes = EmUTC(segundosLocais - 86400);
  if (EmUTC(segundosLocais - std::int64_t{antes.MinutosUTC} * 60) == antes) return antes;
  return EmUTC(segundosLocais - std::int64_t{antes.MinutosUTC} * 60);
}

}  // namespace quorel
