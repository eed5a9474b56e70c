/*
 * Writes typed fields and group tags into FArquivoFormatoXML. Each value becomes text by its
 * TdoxTipoCampo, and its length is checked against min and max. wCampo drives the path: Formatar
 * (with FormatarDecimal for the decimal types) yields the text and whether it counts as empty, the
 * checks feed wAlerta, then gtCampo fills the TXT layout and Acrescentar appends the element.
 * wGrupo shares two pieces of state with the fields: FTagNivel, the open-tag trail quoted in
 * alerts, and the indentation level kept in FOpcoes, which opening tags raise and closing tags
 * lower. The CNPJ/CPF writers pick the element and its padding, then hand off to wCampo.
 */
#include "xml/TGerador.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "xml/BuscaTexto.h"
#include "xml/Bytes.h"
#include "xml/CNPJ.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

// Every length compared with min and max comes from ContarCaracteres, narrowed to int.
int Caracteres(std::string_view s) {
  return static_cast<int>(ContarCaracteres(s));
}

constexpr std::string_view kNenhumValor = "Nenhum valor informado";
constexpr std::string_view kMenorQueMinimo = "Tamanho menor que o mínimo permitido";
constexpr std::string_view kMaiorQueMaximo = "Tamanho maior que o máximo permitido";
constexpr std::string_view kConteudoInvalido = "Conteúdo inválido";
constexpr std::string_view kCasasDecimais = "Numero máximo de casas decimais permitidas ";

// Fills a printf format with three ints; 64 bytes hold every date and time pattern used here, and
// snprintf truncates instead of writing past the buffer.
std::string Numero(const char* formato, int a, int b, int c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, formato, a, b, c);
  return buf;
}

std::string DataISO(TDataHora t) {
  return Numero("%04d-%02d-%02d", t.Ano(), int(t.Mes()), int(t.Dia()));
}
std::string HoraISO(TDataHora t) {
  return Numero("%02d:%02d:%02d", t.Hora(), t.Minuto(), t.Segundo());
}

// Decimal places for each decimal field type; any other type gets 0.
int CasasDoTipo(TdoxTipoCampo t) {
  switch (t) {
    case TdoxTipoCampo::tcDe2:
      return 2;
    case TdoxTipoCampo::tcDe3:
      return 3;
    case TdoxTipoCampo::tcDe4:
      return 4;
    case TdoxTipoCampo::tcDe6:
      return 6;
    case TdoxTipoCampo::tcDe10:
      return 10;
    default:
      return 0;
  }
}

}  // namespace

// The number of spaces is TamanhoIdentacao times NivelIdentacao, and a negative product gives
// none: size 3 at level 2 gives 6 spaces.
std::string TGerador::Identacao() const {
  return std::string(
      static_cast<std::size_t>(std::max(0, FOpcoes.TamanhoIdentacao() * FOpcoes.NivelIdentacao())), ' ');
}

void TGerador::Acrescentar(std::string_view linha) {
  // Only the indented form puts each piece on its own line ending in CR LF; otherwise the pieces
  // run together with no separator.
  if (FOpcoes.IdentarXML()) {
    FArquivoFormatoXML += Identacao();
    FArquivoFormatoXML += linha;
    FArquivoFormatoXML += "\r\n";
  } else {
    FArquivoFormatoXML += linha;
  }
}

void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                       std::string_view Alerta) {
  // An alert made only of blanks is dropped, which is how wCampo passes "no alert" with an empty
  // string.
  if (Aparar(Alerta).empty()) return;
  // Placeholders are replaced in turn; %TAGNIVEL% goes first and does not contain the text %TAG%,
  // so the two never collide.
  std::string s = SubstituirTodos(FOpcoes.FormatoAlerta(), "%TAGNIVEL%", FTagNivel);
  s = SubstituirTodos(s, "%TAG%", TAG);
  s = SubstituirTodos(s, "%ID%", ID);
  s = SubstituirTodos(s, "%MSG%", Alerta);
  s = SubstituirTodos(s, "%DESCRICAO%", Aparar(Descricao));
  FListaDeAlertas.push_back(std::move(s));
}

void TGerador::wTexto(std::string_view Texto) {
  FArquivoFormatoXML += Texto;
}

void TGerador::FormatarDecimal(int casas, std::string_view ID, std::string_view TAG, int& min, int& max,
                               int ocorrencias, const TVariante& valor, std::string_view Descricao,
                               TCampoFormatado& c) {
  // min and max belong to the caller (by reference), so widening them here makes wCampo's length
  // checks count the decimal character: tcDe2 with min 1 and max 15 is checked against 2 and 16.
  const bool suprimir = FOpcoes.SuprimirDecimais();
  if (!suprimir) {  // room for the decimal character
    ++min;
    ++max;
  }
  const double v = valor.ComoReal();
  const char separador = FOpcoes.DecimalChar();
  c.conteudo = RealParaTexto(std::string_view(&separador, 1), MascaraDecimais(casas, false), v);
  // Zero counts as empty only in an optional field; a required field writes its zero.
  c.vazio = v == 0 && ocorrencias == 0;

  // Digits beyond the allowed places (at most 10 of them) that are not all zero.
  const std::string texto = RealComoTexto(v, true);
  if (const auto p = texto.find('.'); p != std::string::npos && p + 1 + casas < texto.size()) {
    const std::string_view resto = std::string_view(texto).substr(p + 1 + casas, 10);
    if (resto.find_first_not_of('0') != std::string_view::npos)
      wAlerta(ID, TAG, Descricao, std::string(kCasasDecimais) + std::to_string(casas));
  }
  // With SuprimirDecimais, an integral value replaces the masked text: zero becomes "0", anything
  // else RealComoTexto's text.
  if (suprimir && v == std::trunc(v)) c.conteudo = v == 0 ? "0" : RealComoTexto(v, true);
  // Zero-pads on the left to min characters; when decimals are kept, this is the widened min.
  if (Caracteres(c.conteudo) < min) c.conteudo = CompletarEsquerda(c.conteudo, min, '0');
}

TGerador::TCampoFormatado TGerador::Formatar(TdoxTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                             int& min, int& max, int ocorrencias, const TVariante& valor,
                                             std::string_view Descricao) {
  using enum TdoxTipoCampo;
  // c starts with empty content and vazio false, and a type that sets neither keeps both.
  TCampoFormatado c;
  switch (Tipo) {
    case tcStr:
      c.conteudo = Aparar(valor.ComoTexto());
      c.vazio = c.conteudo.empty();
      break;
    case tcEsp: {
      const std::string texto = valor.ComoTexto();
      c.conteudo = Aparar(texto);
      // Emptiness is judged before trimming, so a value of only blanks is not empty although its
      // content is; the digit check runs on the trimmed text.
      c.vazio = texto.empty();
      if (!ApenasDigitos(c.conteudo)) wAlerta(ID, TAG, Descricao, kConteudoInvalido);
      break;
    }
    case tcInt: {
      const std::int32_t n = valor.ComoInteiro();
      c.conteudo = std::to_string(n);
      // As with decimals, zero is empty only when optional; padding to min turns 7 with min 3 into
      // "007".
      c.vazio = n == 0 && ocorrencias == 0;
      if (Caracteres(c.conteudo) < min) c.conteudo = CompletarEsquerda(c.conteudo, min, '0');
      break;
    }
    case tcDat:
    case tcDatCFe:
    case tcDatVcto: {
      const TDataHora t = valor.ComoDataHora();
      // A date counts as empty by its date part alone; tcDat writes YYYY-MM-DD, tcDatCFe the same
      // digits as YYYYMMDD, and tcDatVcto DD/MM/YYYY.
      c.vazio = t.Data().Vazia();
      if (Tipo == tcDat)
        c.conteudo = DataISO(t);
      else if (Tipo == tcDatCFe)
        c.conteudo = SoDigitos(DataISO(t));
      else
        c.conteudo = Numero("%02d/%02d/%04d", int(t.Dia()), int(t.Mes()), t.Ano());
      break;
    }
    case tcDatHor: {
      const TDataHora t = valor.ComoDataHora();
      c.vazio = t.Data().Vazia();
      // Written as YYYY-MM-DDThh:mm:ss, with no fraction and no zone.
      c.conteudo = DataISO(t) + "T" + HoraISO(t);
      break;
    }
    case tcHor:
    case tcHorCFe: {
      const TDataHora t = valor.ComoDataHora();
      // Exactly midnight counts as no time; tcHorCFe writes the digits alone as hhmmss.
      c.vazio = t.Hora() == 0 && t.Minuto() == 0 && t.Segundo() == 0;
      c.conteudo = Tipo == tcHor ? HoraISO(t) : SoDigitos(HoraISO(t));
      break;
    }
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10:
      FormatarDecimal(CasasDoTipo(Tipo), ID, TAG, min, max, ocorrencias, valor, Descricao, c);
      break;
    case tcDatHorCFe:  // no content is defined for this type
      break;
  }
  return c;
}

void TGerador::wCampo(TdoxTipoCampo Tipo, std::string_view ID, std::string_view TAG, std::int16_t min,
                      std::int16_t max, std::int16_t ocorrencias, const TVariante& valor,
                      std::string_view Descricao, bool ParseTextoXML, std::string_view Atributo) {
  const std::string id = Aparar(ID);
  const std::string tag = Aparar(TAG);
  const std::string atributo = Aparar(Atributo);
  // Copied to int so FormatarDecimal can widen them without touching the arguments.
  int minimo = min;
  int maximo = max;
  const TCampoFormatado c = Formatar(Tipo, id, tag, minimo, maximo, ocorrencias, valor, Descricao);

  const int tamanho = Caracteres(c.conteudo);
  std::string alerta;
  // A required empty field with a minimum gets "no value". Otherwise a value shorter than min is
  // flagged only from two characters up, so a single character passes. Being too long overrides
  // either message.
  if (ocorrencias == 1 && c.vazio && minimo > 0)
    alerta = kNenhumValor;
  else if (tamanho < minimo && tamanho > 1)
    alerta = kMenorQueMinimo;
  if (tamanho > maximo) alerta = kMaiorQueMaximo;
  // The offending value is quoted after the message unless the field is empty: max 3 with "ABCD"
  // gives "...máximo permitido [ABCD]".
  if (!alerta.empty() && alerta.find(kNenhumValor) == std::string::npos && !c.vazio)
    alerta += " [" + valor.ComoTexto() + "]";
  wAlerta(id, tag, Descricao, alerta);

  // In validation-only mode the alerts are kept, but neither the TXT record nor the XML receives
  // the field.
  if (FOpcoes.SomenteValidar()) return;

  // The TXT layout gets the formatted content, or nothing for an empty field.
  gtCampo(tag, c.vazio ? std::string_view() : std::string_view(c.conteudo));

  const std::string espacoAtributo = atributo.empty() ? std::string() : " " + atributo;
  // A required empty field is still written as an element; an optional empty one is left out
  // altogether.
  if (ocorrencias == 1 && c.vazio) {
    // The attribute is kept in the indented form too, so indenting never changes the data.
    Acrescentar(FOpcoes.TagVaziaNoFormatoResumido() ? "<" + tag + espacoAtributo + "/>"
                                                    : "<" + tag + espacoAtributo + "></" + tag + ">");
  } else if (ocorrencias == 1 || !c.vazio) {
    const std::string conteudo =
        ParseTextoXML ? LimparTextoXml(FOpcoes.RetirarEspacos(), c.conteudo, FOpcoes.RetirarAcentos(), true)
                      : c.conteudo;
    Acrescentar("<" + tag + espacoAtributo + ">" + conteudo + "</" + tag + ">");
  }
}

void TGerador::AtualizarTagNivel(std::string_view TAG) {
  // Tags beginning with an item of IgnorarTagNivel never enter the trail, whether they open or
  // close.
  if (ComecaComItemDaLista(TAG, FIgnorarTagNivel)) return;
  // TAG must not be empty; wGrupo calls this only after its empty check.
  if (TAG.front() != '/') {
    FTagNivel += "<";
    FTagNivel += TAG;
    FTagNivel += ">";
    return;
  }
  const std::string_view nome = TAG.substr(1);
  if (nome.starts_with("det")) {  // closing a detail item drops everything opened inside it
    // Everything from the first "<det" on is removed: "<NFe><det nItem=\"1\"><prod>" becomes
    // "<NFe>".
    if (const auto p = FTagNivel.find("<det"); p != std::string::npos) FTagNivel.erase(p);
    return;
  }
  const std::string simples = "<" + std::string(nome) + ">";
  // Only the first matching open tag is removed.
  if (const auto p = FTagNivel.find(simples); p != std::string::npos) {
    FTagNivel.erase(p, simples.size());
    return;
  }
  // An opening tag written with attributes closes by its name as well.
  const std::string comAtributos = "<" + std::string(nome) + " ";
  if (const auto p = FTagNivel.find(comAtributos); p != std::string::npos) {
    const auto fim = FTagNivel.find('>', p);
    // Removes "<name ...>" through its ">": on "/infNFe", the trail piece "<infNFe Id=\"x\">"
    // goes.
    FTagNivel.erase(p, fim == std::string::npos ? std::string::npos : fim - p + 1);
  }
}

void TGerador::wGrupo(std::string_view TAG, std::string_view ID, bool Identar) {
  // gtNivel runs even for an empty TAG, so a call that passes only an ID still starts its TXT
  // records.
  gtNivel(ID);
  if (TAG.empty()) return;  // there is no tag to write

  // With a TXT layout, an attribute inside TAG also fills a field: "infNFe Id=\"x\"" calls gtCampo
  // with "Id" and "x".
  if (!FLayoutArquivoTXT.empty() &&
      (TAG.find("=\"") != std::string_view::npos || TAG.find("= \"") != std::string_view::npos))
    gtCampo(TextoEntre(TAG, " ", "="), TextoEntre(TAG, "\"", "\""));

  AtualizarTagNivel(TAG);

  const bool fechamento = TAG.front() == '/';
  int nivel = FOpcoes.NivelIdentacao();
  // A closing tag with Identar steps back before it is written, so it lines up with its opening
  // tag.
  if (Identar && fechamento) --nivel;
  // A tag in IgnorarTagIdentacao is written one level further out; when it is opened with Identar,
  // the rise at the end puts the level back where it was.
  if (ComecaComItemDaLista(TAG, FIgnorarTagIdentacao)) --nivel;
  FOpcoes.SetNivelIdentacao(nivel);

  Acrescentar("<" + std::string(TAG) + ">");

  // An opening tag raises the level only after it is written, so its children sit one level
  // deeper.
  if (Identar && !fechamento) FOpcoes.SetNivelIdentacao(nivel + 1);
}

void TGerador::wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
  // Letters stay: an alphanumeric CNPJ is a CNPJ, and never a CPF however short.
  std::string valor = CaracteresCNPJ(Aparar(CNPJCPF));
  int n = Caracteres(valor);
  const std::int16_t ocorrencias = obrigatorio ? 1 : 0;
  // Up to 11 digits is a CPF, padded to 11 when PreencheZeros is set: "12345" becomes
  // "00000012345".
  if (n >= 1 && n <= 11 && ApenasDigitos(valor)) {
    if (PreencheZeros && n != 11) {
      valor = CompletarEsquerda(valor, 11, '0');
      n = 11;
    }
    wCampo(TdoxTipoCampo::tcStr, ID2, "CPF", 0, 11, ocorrencias, valor, "");
    if (!ValidarCPF(valor)) wAlerta(ID2, "CPF", "CPF", kConteudoInvalido);
  } else {
    // Anything else is a CNPJ. An empty optional value stays empty, while an empty required one is
    // padded to 14 zeros and then validated.
    if (PreencheZeros && (obrigatorio || n > 0) && n != 14) {
      valor = CompletarEsquerda(valor, 14, '0');
      n = 14;
    }
    wCampo(TdoxTipoCampo::tcStr, ID1, "CNPJ", 0, 14, ocorrencias, valor, "");
    if (n > 0 && !ValidarCNPJ(valor)) wAlerta(ID1, "CNPJ", "CNPJ", kConteudoInvalido);
  }
  // A length still other than 0, 11 or 14 adds an alert under both IDs; this happens without
  // PreencheZeros or past 14 characters.
  if (n != 0 && n != 11 && n != 14)
    wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", kConteudoInvalido);
}

void TGerador::wCampoDocumento(std::string_view ID, std::string_view TAG, std::string_view documento,
                               int digitos, std::string_view Descricao, std::int32_t cPais, bool obrigatorio,
                               std::string (*caracteres)(std::string_view),
                               bool (*valido)(std::string_view)) {
  if (cPais != kCodigoPaisBrasil) {  // foreign party: the element is written empty
    // Required with min 0, so the empty element is written without a "no value" alert.
    wCampo(TdoxTipoCampo::tcStr, ID, TAG, 0, 0, 1, "");
    return;
  }
  const std::string valor = caracteres(Aparar(documento));
  // min and max both equal digits, so wCampo flags any other length from two characters up.
  const auto d = static_cast<std::int16_t>(digitos);
  // A digit string is checked as one (tcEsp); an alphanumeric CNPJ only by its own test below.
  const TdoxTipoCampo tipo =
      valor.empty() || ApenasDigitos(valor) ? TdoxTipoCampo::tcEsp : TdoxTipoCampo::tcStr;
  wCampo(tipo, ID, TAG, d, d, obrigatorio ? 1 : 0, valor, Descricao);
  // The document's own test runs after wCampo's checks and adds a separate alert.
  if (!valido(valor)) wAlerta(ID, TAG, Descricao, kConteudoInvalido);
}

void TGerador::wCampoCNPJ(std::string_view ID, std::string_view CNPJ, std::int32_t cPais, bool obrigatorio) {
  wCampoDocumento(ID, "CNPJ", CNPJ, 14, "CNPJ(MF)", cPais, obrigatorio, CaracteresCNPJ, ValidarCNPJ);
}

void TGerador::wCampoCPF(std::string_view ID, std::string_view CPF, std::int32_t cPais, bool obrigatorio) {
  wCampoDocumento(ID, "CPF", CPF, 11, "CPF", cPais, obrigatorio, SoDigitos, ValidarCPF);
}

void TGerador::wGrupoNFSe(std::string_view TAG, std::string_view ID, bool Identar) {
  // The prefix goes after the slash of a closing tag: with Prefixo "ns:", "/Rps" becomes
  // "/ns:Rps".
  if (!TAG.empty() && TAG.front() == '/')
    wGrupo("/" + FPrefixo + std::string(TAG.substr(1)), ID, Identar);
  else
    wGrupo(FPrefixo + std::string(TAG), ID, Identar);
}

void TGerador::wCampoNFSe(TdoxTipoCampo Tipo, std::string_view ID, std::string_view TAG, std::int16_t min,
                          std::int16_t max, std::int16_t ocorrencias, const TVariante& valor,
                          std::string_view Descricao, bool ParseTextoXML, std::string_view Atributo) {
  // The prefixed name becomes the element name in the XML, the TXT placeholder and the alerts.
  wCampo(Tipo, ID, FPrefixo + std::string(TAG), min, max, ocorrencias, valor, Descricao, ParseTextoXML,
         Atributo);
}

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TdoxFormatoGravacao FormatoGravacao) const {
  // Returns true whenever GravarBytes returns; a failed write reaches the caller as an exception
  // instead.
  GravarBytes(CaminhoArquivo,
              FormatoGravacao == TdoxFormatoGravacao::fgXML ? FArquivoFormatoXML : FArquivoFormatoTXT, false,
              true);
  return true;
}

}  // namespace quorel
