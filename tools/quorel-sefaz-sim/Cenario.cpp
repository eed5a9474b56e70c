/*
 * Parses the simulator's scenario rules and picks the action that answers each request. A rule
 * line is a set of key=value pairs: caminho, servico and n select requests, and the other keys
 * describe the action. LerRegra builds one TRegra from a line, and AdicionarTexto reads many lines
 * with "#" comments, prefixing each error with origin:line. TCenario keeps the rules with one
 * request counter per rule under a mutex, and Escolher returns the action of the first matching
 * rule whose n range holds its count. XMotivoPadrao supplies the standard message for a cStat.
 */
#include "Cenario.h"

#include <cctype>

#include <fnmatch.h>

#include <charconv>
#include <utility>

namespace quorel::sim {
namespace {

// One key and its raw value, in line order.
struct TPar {
  std::string Chave, Valor;
};

// Splits `a=1 b="x y"` into pairs; a value may be double-quoted to hold blanks.
std::vector<TPar> Tokens(std::string_view linha) {
  // Blanks, tabs and CR separate pairs, and a key runs up to '='. For example, `a=1 b="x y"` gives
  // {a, 1} and {b, x y}.
  std::vector<TPar> pares;
  std::size_t i = 0;
  auto pularBrancos = [&] {
    while (i < linha.size() && (linha[i] == ' ' || linha[i] == '\t' || linha[i] == '\r')) ++i;
  };
  for (pularBrancos(); i < linha.size(); pularBrancos()) {
    const std::size_t inicio = i;
    while (i < linha.size() && linha[i] != '=' && linha[i] != ' ' && linha[i] != '\t') ++i;
    // A key with no '=', or with a blank before its '=', throws and quotes the rest of the line.
    if (i >= linha.size() || linha[i] != '=')
      throw ECenario("regra inválida, esperado chave=valor: '" + std::string(linha.substr(inicio)) + "'");
    TPar par{std::string(linha.substr(inicio, i - inicio)), {}};
    ++i;
    // A quoted value runs to the next quote, with no escape for a quote inside it. An unquoted
    // value runs to the next blank and may be empty ("a=").
    if (i < linha.size() && linha[i] == '"') {
      const std::size_t fim = linha.find('"', i + 1);
      if (fim == std::string_view::npos) throw ECenario("aspas sem fechamento em '" + par.Chave + "'");
      par.Valor = std::string(linha.substr(i + 1, fim - i - 1));
      // Any text right after the closing quote is read as the start of the next key.
      i = fim + 1;
    } else {
      const std::size_t comeco = i;
      while (i < linha.size() && linha[i] != ' ' && linha[i] != '\t' && linha[i] != '\r') ++i;
      par.Valor = std::string(linha.substr(comeco, i - comeco));
    }
    pares.push_back(std::move(par));
  }
  return pares;
}

std::size_t Numero(std::string_view chave, std::string_view texto) {
  std::size_t valor = 0;
  // from_chars takes plain decimal digits only. A sign, blanks, empty text, leftover characters or
  // a value past size_t all fail here.
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size())
    throw ECenario("valor numérico inválido para " + std::string(chave) + ": '" + std::string(texto) + "'");
  return valor;
}

// "123", "64K", "32M".
std::size_t Tamanho(std::string_view texto) {
  // The suffix K multiplies by 1024 and M by 1048576, so "64K" is 65536. Only one suffix is
  // stripped, so "64KK" fails in Numero.
  std::size_t mult = 1;
  if (!texto.empty() && (texto.back() == 'K' || texto.back() == 'k')) mult = 1024;
  if (!texto.empty() && (texto.back() == 'M' || texto.back() == 'm')) mult = 1024 * 1024;
  if (mult != 1) texto.remove_suffix(1);
  return Numero("tamanho", texto) * mult;
}

TFalha Falha(std::string_view nome) {
  // Names are matched exactly, in lowercase, so "Reset" is unknown.
  static const std::pair<std::string_view, TFalha> nomes[] = {
      {"reset", TFalha::Reset},         {"tls", TFalha::Tls},           {"soap", TFalha::Soap},
      {"html", TFalha::Html},           {"texto", TFalha::Texto},       {"truncado", TFalha::Truncado},
      {"enorme", TFalha::Enorme},       {"silencio", TFalha::Silencio}, {"vazio", TFalha::Vazio},
      {"lixo", TFalha::Lixo},           {"gotejar", TFalha::Gotejar},   {"nua", TFalha::Nua},
      {"entidades", TFalha::Entidades},
  };
  for (const auto& [n, f] : nomes)
    if (n == nome) return f;
  throw ECenario("falha desconhecida: '" + std::string(nome) + "'");
}

// "\\" becomes one backslash, and "\x" with two hex digits becomes that byte, so "a\x41" gives
// "aA". Any other escape throws.
std::string ComEscapes(std::string_view chave, std::string_view t) {
  std::string r;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A backslash as the last character is kept literally.
    if (t[i] != '\\' || i + 1 >= t.size()) {
      r += t[i];
    } else if (t[i + 1] == '\\') {
      r += '\\';
      ++i;
    } else if (t[i + 1] == 'x' && i + 3 < t.size() && std::isxdigit(static_cast<unsigned char>(t[i + 2])) &&
               std::isxdigit(static_cast<unsigned char>(t[i + 3]))) {
      // Two hex digits give 0 to 255, which fits in one char.
      r += static_cast<char>(std::stoi(std::string(t.substr(i + 2, 2)), nullptr, 16));
      // This moves to the second hex digit, and the loop's ++i steps past it.
      i += 3;
    } else {
      throw ECenario("escape inválido em " + std::string(chave) + ": '" + std::string(t.substr(i)) + "'");
    }
  }
  return r;
}

// "*" leaves the selector's range as it is. "3" selects only the third matching request, "2-5" the
// second through the fifth, and "4-" the fourth onward, keeping NAte's default.
void LerN(std::string_view valor, TSeletor& s) {
  if (valor == "*") return;
  const std::size_t traco = valor.find('-');
  if (traco == std::string_view::npos) {
    s.NDe = s.NAte = Numero("n", valor);
  } else {
    s.NDe = Numero("n", valor.substr(0, traco));
    if (traco + 1 < valor.size()) s.NAte = Numero("n", valor.substr(traco + 1));
  }
  // Counts start at 1, so 0 is refused, and a reversed range such as "5-2" is refused too.
  if (s.NDe == 0 || s.NAte < s.NDe) throw ECenario("faixa inválida em n=" + std::string(valor));
}

bool CasaServico(std::string_view filtro, std::string_view servico) {
  // The filter is a prefix of the service name, and an empty filter matches every service.
  return filtro.empty() || servico.substr(0, filtro.size()) == filtro;
}

bool CasaCaminho(const std::string& glob, std::string_view caminho) {
  // With flags 0, fnmatch lets '*' match across '/'. An empty glob matches any path.
  return glob.empty() || fnmatch(glob.c_str(), std::string(caminho).c_str(), 0) == 0;
}

}  // namespace

// Keys are exact and lowercase, and a repeated key overwrites the earlier value. Texto keeps the
// whole line so Escolher can report which rule answered.
TRegra LerRegra(std::string_view linha) {
  TRegra r;
  r.Texto = std::string(linha);
  bool temAcao = false;
  for (const auto& [chave, valor] : Tokens(linha)) {
    // Every key other than the three selectors counts as an action.
    const bool acao = chave != "caminho" && chave != "servico" && chave != "n";
    temAcao = temAcao || acao;
    if (chave == "caminho")
      r.Seletor.Caminho = valor;
    else if (chave == "servico")
      r.Seletor.Servico = valor;
    else if (chave == "n")
      LerN(valor, r.Seletor);
    else if (chave == "cstat")
      r.Acao.CStat = static_cast<int>(Numero(chave, valor));
    else if (chave == "cstatbruto")
      r.Acao.CStatTexto = ComEscapes(chave, valor);
    else if (chave == "xmotivo")
      r.Acao.XMotivo = ComEscapes(chave, valor);
    else if (chave == "xobs")
      r.Acao.XObs = ComEscapes(chave, valor);
    else if (chave == "gota")
      r.Acao.GotaMs = static_cast<int>(Numero(chave, valor));
    else if (chave == "dhretorno")
      r.Acao.DhRetorno = valor;
    else if (chave == "tmed")
      r.Acao.tMed = static_cast<int>(Numero(chave, valor));
    else if (chave == "atraso")
      r.Acao.AtrasoMs = static_cast<int>(Numero(chave, valor));
    else if (chave == "http")
      r.Acao.StatusHttp = static_cast<int>(Numero(chave, valor));
    else if (chave == "falha")
      r.Acao.Falha = Falha(valor);
    else if (chave == "tamanho")
      r.Acao.Tamanho = Tamanho(valor);
    else if (chave == "tipo")
      r.Acao.TipoConteudo = valor;
    else if (chave == "wsdlns")
      r.Acao.WsdlNamespace = valor;
    else
      throw ECenario("chave desconhecida na regra: '" + chave + "'");
  }
  // A line that only selects requests, with nothing to do, is refused.
  if (!temAcao) throw ECenario("regra sem ação: '" + r.Texto + "'");
  // The status range is checked after all pairs are read, so the order of keys does not matter.
  if (r.Acao.StatusHttp && (*r.Acao.StatusHttp < 100 || *r.Acao.StatusHttp > 599))
    throw ECenario("status HTTP fora de 100-599 na regra: '" + r.Texto + "'");
  return r;
}

// FRegras and FContagens grow together, so counter i always belongs to rule i. The lock keeps them
// in step with Escolher.
void TCenario::Adicionar(TRegra regra) {
  std::lock_guard trava(FTrava);
  FRegras.push_back(std::move(regra));
  FContagens.push_back(0);
}

void TCenario::AdicionarTexto(std::string_view texto, std::string_view origem) {
  // numero counts every line, blank and comment lines included, so errors point at the real line
  // of the source.
  std::size_t numero = 0;
  while (!texto.empty()) {
    ++numero;
    const std::size_t fim = texto.find('\n');
    std::string_view linha = texto.substr(0, fim);
    // A last line without '\n' is still read.
    texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
    // A '#' starts a comment only when an even number of quotes comes before it. In
    // `xmotivo="a#b"` one quote precedes it, so the '#' stays in the value.
    if (const std::size_t c = linha.find('#'); c != std::string_view::npos) {
      // "#" inside quotes belongs to the value.
      std::size_t aspas = 0;
      for (std::size_t i = 0; i < c; ++i) aspas += linha[i] == '"';
      if (aspas % 2 == 0) linha = linha.substr(0, c);
    }
    // Lines that are empty or blank once the comment is cut add no rule.
    if (linha.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    try {
      Adicionar(LerRegra(linha));
    } catch (const ECenario& e) {
      // The error gets the origin and line number as a prefix. Rules from earlier lines stay
      // added.
      throw ECenario(std::string(origem) + ":" + std::to_string(numero) + ": " + e.what());
    }
  }
}

// Every matching rule's counter advances, even after a rule has been chosen, so each rule's n
// counts exactly the requests it selects. For example, with rules "n=1 cstat=108" and "n=2-
// cstat=107" for the same path, the first request gets 108 and every later one gets 107.
TAcao TCenario::Escolher(std::string_view caminho, std::string_view servico, std::string* regraUsada) {
  std::lock_guard trava(FTrava);
  const TRegra* escolhida = nullptr;
  for (std::size_t i = 0; i < FRegras.size(); ++i) {
    const TSeletor& s = FRegras[i].Seletor;
    if (!CasaCaminho(s.Caminho, caminho) || !CasaServico(s.Servico, servico)) continue;
    const std::size_t n = ++FContagens[i];
    if (!escolhida && n >= s.NDe && n <= s.NAte) escolhida = &FRegras[i];
  }
  // regraUsada is optional, and it is set to empty when no rule was chosen.
  if (regraUsada) *regraUsada = escolhida ? escolhida->Texto : std::string();
  // The action is returned by value, so it stays usable after the lock is released. With no match,
  // a default TAcao is returned.
  return escolhida ? escolhida->Acao : TAcao{};
}

// Returns the standard xMotivo text for the cStat codes listed here; any other code gets the
// generic uncatalogued rejection.
std::string XMotivoPadrao(int cStat) {
  switch (cStat) {
    case 107:
      return "Serviço em Operação";
    case 108:
      return "Serviço Paralisado Momentaneamente (curto prazo)";
    case 109:
      return "Serviço Paralisado sem Previsão";
    case 113:
      return "SVC em processo de desativação";
    case 114:
      return "SVC desabilitada pela SEFAZ de Origem";
    case 214:
      return "Rejeição: Tamanho da mensagem excedeu o limite estabelecido";
    case 215:
      return "Rejeição: Falha no schema XML";
    case 239:
      return "Rejeição: Versão do arquivo XML não suportada";
    case 243:
      return "Rejeição: XML Mal Formado";
    case 252:
      return "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
    case 280:
      return "Rejeição: Certificado Transmissor inválido";
    case 289:
      return "Rejeição: Código da UF informada diverge da UF solicitada";
    case 410:
      return "Rejeição: UF informada no campo cUF não é atendida pelo WebService";
    case 656:
      return "Rejeição: Consumo Indevido";
    default:
      return "Rejeição: Erro não catalogado";
  }
}

}  // namespace quorel::sim
