/*
 * Reads values out of XML text by plain string search, without parsing it. A file or stream is
 * loaded into FArquivo. rExtrai cuts one group from FArquivo (level 1) or from the group last cut
 * one level above, and stores it both in that level's slot and in FGrupo. rCampo, rCampoCNPJCPF
 * and rAtributo then search only FGrupo, so each must follow the rExtrai of the group it reads,
 * and after a failed rExtrai they find nothing.
 */
#include "xml/TLeitor.h"

#include <charconv>
#include <chrono>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "xml/BuscaTexto.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoDeArquivo.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

std::string ConteudoInvalido(std::string_view tag, std::string_view conteudo) {
  return "Tag <" + std::string(tag) + "> com conteúdo inválido. " + std::string(conteudo);
}

// The number at 1-based position pos, at most n characters long (fewer at the end of the text).
int Parte(std::string_view conteudo, std::size_t pos, std::size_t n, std::string_view tag) {
  // pos is 1-based and must be at least 1; past the end the part is empty and rejected. The part
  // must be digits only: from_chars accepts a leading "-", so that is refused explicitly. With
  // DD/MM/YYYY, pos 4 and n 2 read the month.
  const std::string_view parte = pos <= conteudo.size() ? conteudo.substr(pos - 1, n) : std::string_view();
  int v = 0;
  const auto [p, ec] = std::from_chars(parte.data(), parte.data() + parte.size(), v);
  if (parte.empty() || ec != std::errc() || p != parte.data() + parte.size() || parte.front() == '-')
    throw EConversao(ConteudoInvalido(tag, conteudo));
  return v;
}

struct TPosicoes {
  std::size_t ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;  // 0: not in the text
};

TDataHora LerDataHora(std::string_view conteudo, const TPosicoes& p, std::string_view tag) {
  // Parts absent from the format keep 1899-12-30 00:00:00, so a time-only field comes back on that
  // date.
  int a = 1899, m = 12, d = 30, h = 0, n = 0, s = 0;
  if (p.ano != 0) {
    a = Parte(conteudo, p.ano, 4, tag);
    m = Parte(conteudo, p.mes, 2, tag);
    d = Parte(conteudo, p.dia, 2, tag);
    using namespace std::chrono;
    // year_month_day::ok rejects impossible days such as 31 April or 29 February in a common year;
    // years below 1 are refused as well.
    if (a < 1 ||
        !year_month_day{year{a}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok())
      throw EConversao(ConteudoInvalido(tag, conteudo));
  }
  if (p.hora != 0) {
    h = Parte(conteudo, p.hora, 2, tag);
    n = Parte(conteudo, p.minuto, 2, tag);
    s = Parte(conteudo, p.segundo, 2, tag);
    // Only upper bounds are needed because Parte never lets a sign through.
    if (h > 23 || n > 59 || s > 59) throw EConversao(ConteudoInvalido(tag, conteudo));
  }
  return TDataHora::De(a, static_cast<unsigned>(m), static_cast<unsigned>(d), h, n, s);
}

std::int32_t LerInteiro(std::string_view conteudo) {
  // Non-digits are removed first, so "-12" reads as 12 and "1.5" as 15; empty text, or a value
  // past the int32 range, gives 0.
  const std::string digitos = Aparar(SoDigitos(conteudo));
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), v);
  if (digitos.empty() || ec != std::errc() || p != digitos.data() + digitos.size() ||
      v > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(v);
}

}  // namespace

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  FArquivo = JuntarLinhas(DividirLinhas(LerTextoDeArquivo(CaminhoArquivo)));
  return true;
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  const std::string bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
  FArquivo = DecodificarTexto(bytes);
  return true;
}

std::string TLeitor::rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim, int item) {
  // Slot 0 is never written. Level 1 reads the whole file, and level n reads slot n-1 as left by
  // the last rExtrai at level n-1.
  if (nivel < 1 || nivel >= kNiveis)
    throw std::out_of_range("Índice de lista fora dos limites (" + std::to_string(nivel) + ")");
  const std::string ti = Aparar(TagInicio);
  std::string tf = Aparar(TagFim);
  if (tf.empty()) tf = ti;
  // Cleared first so that any early return leaves rCampo and rAtributo with nothing to find.
  FGrupo.clear();

  const std::string fecha = "</" + tf + ">";
  const std::string fechaComPrefixo = "</" + tf + ":";
  // The end is "</tag>" or the "</tag:" form; both are the same length, so fecha.size() covers
  // either.
  const auto acharFim = [&](std::string_view t) {
    const auto p = t.find(fecha);
    return p != std::string_view::npos ? p : t.find(fechaComPrefixo);
  };

  // Level 0 is the whole text; it is read in place rather than copied.
  std::string_view texto =
      nivel == 1 ? std::string_view(FArquivo) : FNivel[static_cast<std::size_t>(nivel - 1)];
  // Groups are skipped by the plain "</tag>" only. For item 2 of "<a>1</a><a>2</a>", the first
  // "</a>" is skipped and "<a>2</a>" is returned.
  for (int i = 1; i < item; ++i) {  // skip the groups before the item asked for
    const auto p = texto.find(fecha);
    if (p == std::string_view::npos) return {};
    texto.remove_prefix(p + fecha.size());
  }
  // A group without its end tag is not a group: nothing is returned (never a piece of it).
  const auto p = acharFim(texto);
  if (p == std::string_view::npos) return {};
  texto = texto.substr(0, p + fecha.size() + 1);

  // The opening tag may be bare, carry attributes or be followed by ":"; if no opening tag comes
  // before that end, nothing is returned.
  auto q = texto.find("<" + ti + ">");
  if (q == std::string_view::npos) q = texto.find("<" + ti + " ");
  if (q == std::string_view::npos) q = texto.find("<" + ti + ":");
  if (q == std::string_view::npos) return {};
  texto.remove_prefix(q);

  const auto r = acharFim(texto);
  if (r == std::string_view::npos) return {};
  texto = texto.substr(0, r + fecha.size());
  while (!texto.empty() && static_cast<unsigned char>(texto.back()) <= ' ') texto.remove_suffix(1);

  // The view points into FArquivo or the slot above, so the result is copied before it is stored
  // as this level's slot and as FGrupo.
  std::string resultado(texto);
  FNivel[static_cast<std::size_t>(nivel)] = resultado;
  FGrupo = resultado;
  return resultado;
}

TVariante TLeitor::rCampo(TdoxTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) {
  const std::string tag = Aparar(TAG);
  const std::string abre = "<" + tag + ">";
  // Tags are matched without case but only in their bare form, so "<tag attr=...>" is not found.
  const auto b = AcharSemCaixa(FGrupo, abre);
  auto c = b;
  if (const std::string parada = Aparar(TAGparada); !parada.empty()) {
    const auto pc = AcharSemCaixa(FGrupo, "<" + parada + ">");
    // A stop tag found before the field makes the field absent, as does a missing field; a stop
    // tag that is not found changes nothing.
    if (pc != std::string::npos) c = pc;
  }
  std::string conteudo;
  if (b != std::string::npos && b <= c) {
    const auto inicio = b + abre.size();
    const auto fim = AcharSemCaixa(FGrupo, "</" + tag + ">", inicio);
    // A field without its closing tag counts as empty.
    if (fim != std::string::npos) conteudo = Aparar(std::string_view(FGrupo).substr(inicio, fim - inicio));
  }

  using enum TdoxTipoCampo;
  switch (Tipo) {
    case tcStr:
      // tcStr has its entities decoded; tcEsp is returned raw.
      return DecodificarEntidades(conteudo);
    case tcEsp:
      return conteudo;
    case tcInt:
      return conteudo.empty() ? 0 : LerInteiro(conteudo);
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10:
      // An empty numeric field reads as 0.
      return conteudo.empty() ? 0.0 : TextoParaReal(conteudo, 0);
    default:
      break;
  }
  // An empty date or time field gives a default TDataHora without any parsing.
  if (conteudo.empty()) return TDataHora();
  // Each format is read at fixed 1-based positions, and anything after them is ignored. tcDatHor
  // reads YYYY-MM-DDThh:mm:ss, so a zone after the seconds is never looked at. tcDatVcto reads
  // DD/MM/YYYY with the day at 1, the month at 4 and the year at 7.
  switch (Tipo) {
    case tcDat:
      return LerDataHora(conteudo, {1, 6, 9}, tag);
    case tcDatHor:
      return LerDataHora(conteudo, {1, 6, 9, 12, 15, 18}, tag);
    case tcHor:
      return LerDataHora(conteudo, {0, 0, 0, 1, 4, 7}, tag);
    case tcDatCFe:
      return LerDataHora(conteudo, {1, 5, 7}, tag);
    case tcHorCFe:
      return LerDataHora(conteudo, {0, 0, 0, 1, 3, 5}, tag);
    case tcDatVcto:
      return LerDataHora(conteudo, {7, 4, 1}, tag);
    case tcDatHorCFe:
      return LerDataHora(conteudo, {1, 5, 7, 9, 11, 13}, tag);
    default:
      break;
  }
  // Only types with no reading rule reach this point.
  throw EZeltDFeException(ConteudoInvalido(tag, conteudo));
}

std::string TLeitor::rCampoCNPJCPF(std::string_view TAGparada) {
  std::string s = rCampo(TdoxTipoCampo::tcStr, "CNPJ", TAGparada).ComoTexto();
  // The CPF is read only when the CNPJ is blank.
  if (Aparar(s).empty()) s = rCampo(TdoxTipoCampo::tcStr, "CPF", TAGparada).ComoTexto();
  return s;
}

std::string TLeitor::rAtributo(std::string_view Atributo, std::string_view Tag) {
  const std::string atributo = Aparar(Atributo);
  const std::string tag = Aparar(Tag);
  if (atributo.empty()) return {};
  // The tag is found as plain text. When the attribute first appears before it, or not at all, the
  // attribute is searched again from the tag on.
  const auto t = tag.empty() ? std::string::npos : FGrupo.find(tag);
  auto a = FGrupo.find(atributo);
  if (t != std::string::npos && (a == std::string::npos || a < t)) a = FGrupo.find(atributo, t);
  if (a == std::string::npos) return {};

  std::string_view resto = std::string_view(FGrupo).substr(a + atributo.size());
  const auto aspas = resto.find('"');
  const auto apostrofo = resto.find('\'');
  char delimitador;
  // Whichever quote comes first after the attribute name delimits the value.
  if (apostrofo != std::string_view::npos && (aspas == std::string_view::npos || apostrofo < aspas))
    delimitador = '\'';
  else if (aspas != std::string_view::npos)
    delimitador = '"';
  else
    return {};
  resto.remove_prefix(resto.find(delimitador) + 1);
  while (!resto.empty() && static_cast<unsigned char>(resto.front()) <= ' ') resto.remove_prefix(1);
  const auto fim = resto.find(delimitador);
  if (fim == std::string_view::npos || fim == 0) return {};
  return DecodificarEntidades(resto.substr(0, fim));
}

std::int32_t TLeitor::PosLast(std::string_view SubStr, std::string_view S) {
  if (SubStr.empty()) return 0;
  const auto p = S.rfind(SubStr);
  // The 1-based position of the last match, or 0 when it is absent or SubStr is empty: "a" in
  // "banana" gives 6.
  return p == std::string_view::npos ? 0 : static_cast<std::int32_t>(p + 1);
}

}  // namespace quorel
