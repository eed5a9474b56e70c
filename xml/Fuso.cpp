/*
 * Turns a TDataHora into text through a mask of date-time letters, and gives the ±hh:mm UTC offset
 * of a Brazilian UF at a local time. FusoDaUF first obeys the global time-zone configuration,
 * which can mean the system clock or a manual string. Only in the per-UF mode does it look the UF
 * up in the tz database, whose zones are loaded once per process and shared by every call. Without
 * that database it falls back to fixed offsets per UF plus HorarioDeVeraoUF, which builds each
 * daylight-saving period from counted Sundays and the date of Easter.
 */
#include "xml/Fuso.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

#include "xml/TimeZoneConf.h"
#include "xml/ZonaHoraria.h"

namespace quorel {

namespace {

using std::chrono::days;

char MaiusculaAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Pads the absolute value with zeros up to largura before putting the sign back, so -5 at width 2
// gives "-05". Width 0 pads nothing.
void AcrescentarNumero(std::string& r, long v, std::size_t largura) {
  std::string t = std::to_string(std::labs(v));
  if (t.size() < largura) t.insert(0, largura - t.size(), '0');
  if (v < 0) r += '-';
  r += t;
}

// Formats minutes as ±hh:mm: -270 gives "-04:30" and 0 gives "+00:00".
std::string Deslocamento(int minutos) {
  std::string r(1, minutos < 0 ? '-' : '+');
  AcrescentarNumero(r, std::abs(minutos) / 60, 2);
  r += ':';
  AcrescentarNumero(r, std::abs(minutos) % 60, 2);
  return r;
}

TDataHora PrimeiroDomingo(int ano, unsigned mes) {
  const TDataHora dia1 = TDataHora::De(ano, mes, 1);
  // DiaDaSemana counts Sunday as 0. A month starting on a Wednesday (3) therefore moves 4 days, to
  // the 5th, and one starting on a Sunday stays on the 1st.
  return dia1 + days{(7 - dia1.DiaDaSemana()) % 7};
}

TDataHora TerceiroDomingo(int ano, unsigned mes) {
  return PrimeiroDomingo(ano, mes) + days{14};
}

// Easter Sunday by Gauss's rule for the years the daylight-saving decrees covered.
TDataHora Pascoa(int ano) {
  const int a = (19 * (ano % 19) + 24) % 30;
  const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
  // For 2012: a = 17, b = 0, and a + b = 17 is 10 or more, so Easter falls on 8 April.
  return a + b < 10 ? TDataHora::De(ano, 3, static_cast<unsigned>(a + b + 22))
                    : TDataHora::De(ano, 4, static_cast<unsigned>(a + b - 9));
}

TDataHora DomingoDeCarnaval(int ano) {
  // Carnival Sunday is 49 days before Easter, which is 19 February for 2012.
  return Pascoa(ano) - days{47 + 2};
}

constexpr std::array<std::string_view, 11> kUFsComHorarioDeVerao = {"MT", "MS", "GO", "MG", "ES", "RJ",
                                                                    "SP", "PR", "SC", "RS", "DF"};
constexpr std::array<std::string_view, 5> kUFsMenos4 = {"AM", "RR", "RO", "MT", "MS"};
constexpr std::array<std::string_view, 21> kUFsMenos3 = {"AP", "PA", "MA", "PI", "TO", "GO", "CE",
                                                         "RN", "PB", "PE", "AL", "SE", "BA", "MG",
                                                         "ES", "RJ", "SP", "PR", "SC", "RS", "DF"};

// Each UF's zone in the tz database; the database holds the history of every decree.
struct TZonaDaUF {
  std::string_view UF;
  std::string_view Zona;
};
constexpr std::array<TZonaDaUF, 27> kZonasDasUFs = {{
    {"AC", "America/Rio_Branco"},  {"AL", "America/Maceio"},    {"AP", "America/Belem"},
    {"AM", "America/Manaus"},      {"BA", "America/Bahia"},     {"CE", "America/Fortaleza"},
    {"DF", "America/Sao_Paulo"},   {"ES", "America/Sao_Paulo"}, {"GO", "America/Sao_Paulo"},
    {"MA", "America/Fortaleza"},   {"MT", "America/Cuiaba"},    {"MS", "America/Campo_Grande"},
    {"MG", "America/Sao_Paulo"},   {"PA", "America/Belem"},     {"PB", "America/Fortaleza"},
    {"PR", "America/Sao_Paulo"},   {"PE", "America/Recife"},    {"PI", "America/Fortaleza"},
    {"RJ", "America/Sao_Paulo"},   {"RN", "America/Fortaleza"}, {"RS", "America/Sao_Paulo"},
    {"RO", "America/Porto_Velho"}, {"RR", "America/Boa_Vista"}, {"SC", "America/Sao_Paulo"},
    {"SP", "America/Sao_Paulo"},   {"SE", "America/Maceio"},    {"TO", "America/Araguaina"},
}};

// The UF's zone, read once per process; nullptr for an unknown UF or a machine without the database.
const TZonaHoraria* ZonaDaUF(std::string_view uf) {
  // Every zone is loaded on the first call, in one static initialiser. The index into this array
  // matches the index into kZonasDasUFs.
  static const auto zonas = [] {
    std::array<std::optional<TZonaHoraria>, kZonasDasUFs.size()> r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = TZonaHoraria::Carregar(kZonasDasUFs[i].Zona);
    return r;
  }();
  const auto p = std::ranges::find(kZonasDasUFs, uf, &TZonaDaUF::UF);
  if (p == kZonasDasUFs.end()) return nullptr;
  const auto& z = zonas[static_cast<std::size_t>(p - kZonasDasUFs.begin())];
  return z ? &*z : nullptr;
}

std::int64_t SegundosLocais(TDataHora t) {
  return std::chrono::floor<std::chrono::seconds>(t.ComoLocal()).time_since_epoch().count();
}

template <std::size_t N>
bool Contem(const std::array<std::string_view, N>& lista, std::string_view uf) {
  return std::ranges::find(lista, uf) != lista.end();
}

}  // namespace

std::string DataHoraBR(TDataHora t, std::string_view mascara) {
  std::string r;
  char ultimo = 0;  // the last date-time letter, so that "mm" after "hh" reads as minutes
  for (std::size_t i = 0; i < mascara.size();) {
    const char c = mascara[i];
    if (c == '"' || c == '\'') {
      // An unclosed quote copies the rest of the mask literally.
      const std::size_t f = mascara.find(c, i + 1);
      const std::size_t fim = f == std::string_view::npos ? mascara.size() : f;
      r += mascara.substr(i + 1, fim - i - 1);
      i = fim + 1;
      continue;
    }
    char letra = MaiusculaAscii(c);
    if (std::string_view("YMDHNSZ").find(letra) == std::string_view::npos) {
      // Other letters are copied as they are but still count as the last letter. In "hh a mm", for
      // example, the "mm" reads as the month.
      if (letra >= 'A' && letra <= 'Z') ultimo = letra;
      r += c;
      ++i;
      continue;
    }
    std::size_t n = 1;
    while (i + n < mascara.size() && MaiusculaAscii(mascara[i + n]) == letra) ++n;
    // In "hh:mm" the colon leaves ultimo at 'H', so "mm" gives minutes; in "DD/MM" it gives the
    // month.
    if (letra == 'M' && ultimo == 'H') letra = 'N';
    ultimo = letra;
    if (letra == 'Y') {
      // One or two letters give the year modulo 100 in two digits; three or more give four digits.
      AcrescentarNumero(r, n <= 2 ? t.Ano() % 100 : t.Ano(), n <= 2 ? 2 : 4);
    } else if (letra == 'Z') {
      n = std::min<std::size_t>(n, 3);
      // Only three or more Z give zero-padded milliseconds. One or two print the bare number, so 7
      // ms prints as "7".
      AcrescentarNumero(r, t.Milissegundo(), n == 3 ? 3 : 0);
    } else {
      // Runs are consumed at most two letters at a time, so "DDD" on the 5th gives "055".
      n = std::min<std::size_t>(n, 2);
      const long v = letra == 'M'   ? t.Mes()
                     : letra == 'D' ? t.Dia()
                     : letra == 'H' ? t.Hora()
                     : letra == 'N' ? t.Minuto()
                                    : t.Segundo();
      AcrescentarNumero(r, v, n);
    }
    i += n;
  }
  return r;
}

std::string DataBR(TDataHora t, std::string_view mascara) {
  return DataHoraBR(t.Data(), mascara);
}

std::string FusoDoSistema() {
  return Deslocamento(RelogioAtual().MinutosUTC(TDataHora::Agora()));
}

bool HorarioDeVeraoUF(std::string_view uf, TDataHora t) {
  if (const TZonaHoraria* z = ZonaDaUF(uf)) return z->EmLocal(SegundosLocais(t)).Verao;
  // Without the tz database: the decrees up to their abolition in 2019.
  if (!Contem(kUFsComHorarioDeVerao, uf)) return false;
  // January to September belong to the period that began the previous October or November. For
  // example, 10/02/2012 is checked against the period from October 2011 to February 2012.
  const int ano = t.Ano() - (t.Mes() < 10 ? 1 : 0);
  // Daylight-saving time was abolished in 2019; the last period (2018-2019) began on the first
  // Sunday of November, as the 2017 decree set.
  if (ano >= 2019) return false;
  const TDataHora inicio = ano == 2018 ? PrimeiroDomingo(ano, 11) : TerceiroDomingo(ano, 10);
  TDataHora fim = TerceiroDomingo(ano + 1, 2);
  // When the third Sunday of February is Carnival Sunday, the end moves a week later. In 2012 both
  // fall on 19 February, so the period ends on the 26th.
  if (fim == DomingoDeCarnaval(ano + 1)) fim = fim + days{7};
  // Both ends are compared as midnight of their Sunday, and both are inclusive.
  return inicio <= t && t <= fim;
}

std::string FusoDaUF(std::string_view uf, TDataHora t) {
  const TTimeZoneConf conf = TimeZoneConfGlobal();
  switch (conf.ModoDeteccao()) {
    case TTimeZoneModoDeteccao::tzSistema:
      return FusoDoSistema();
    case TTimeZoneModoDeteccao::tzManual:
      return conf.TimeZoneStr();
    case TTimeZoneModoDeteccao::tzDOX:
      break;
  }
  // Codes 90 and 91, and an empty UF, are treated as DF.
  if (uf == "90" || uf == "91" || uf.empty()) uf = "DF";
  if (const TZonaHoraria* z = ZonaDaUF(uf)) return Deslocamento(z->EmLocal(SegundosLocais(t)).MinutosUTC);
  // Without the tz database, each UF gets a fixed base offset plus one hour during daylight
  // saving, so SP during it gives -180 + 60, or "-02:00". MT and MS appear in both lists and take
  // -04:00, because that list is checked first.
  const int verao = HorarioDeVeraoUF(uf, t) ? 60 : 0;
  if (Contem(kUFsMenos4, uf)) return Deslocamento(-240 + verao);
  if (Contem(kUFsMenos3, uf)) return Deslocamento(-180 + verao);
  if (uf == "AC") return Deslocamento(-300);
  return "-03:00";
}

}  // namespace quorel
