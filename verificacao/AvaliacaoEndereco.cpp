/*
 * Judges what an endpoint sent back for its WSDL. AvaliarResposta sorts an HTTP reply by status
 * first, then checks for an HTML page, and only then compares the parsed WSDL with the expected
 * facts. AvaliarFalha handles a request that got no reply: it runs the exception through the
 * shared diagnosis and maps it to a TLS failure or an unreachable endpoint. The name and
 * description tables are indexed by the enum's position, so their order must follow
 * TSituacaoEndereco.
 */
#include "verificacao/AvaliacaoEndereco.h"

#include <array>

#include "security/TTransporteCurl.h"
#include "verificacao/TDiagnostico.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

std::string LinhaHttp(const TRespostaHTTP& r) {
  std::string t = "HTTP " + std::to_string(r.Status);
  // The reason phrase comes from the server, so it is cut to 80 characters, e.g. "HTTP 503 Service
  // Unavailable".
  if (!r.Frase.empty()) t += " " + r.Frase.substr(0, 80);
  return t;
}

bool EhHtml(const TRespostaHTTP& r) {
  // The media type before any ';' parameter is lowercased, so "Text/HTML; charset=utf-8" gives
  // "text/html".
  const std::string tipo = Minusculas(r.TipoConteudo.substr(0, r.TipoConteudo.find(';')));
  if (Aparar(tipo) == "text/html") return true;
  // Without that content type, a body that does not look like XML still counts as HTML when
  // "<html" appears, in any case, in its first 4096 bytes.
  return !PareceXml(r.Corpo) && Minusculas(r.Corpo.substr(0, 4096)).find("<html") != std::string::npos;
}

TAvaliacaoEndereco Avaliacao(TSituacaoEndereco s, int http, std::string detalhe) {
  TAvaliacaoEndereco a;
  a.Situacao = s;
  a.CodigoHTTP = http;
  a.Detalhe = std::move(detalhe);
  return a;
}

std::string Juntar(const std::vector<std::string>& partes) {
  std::string t;
  for (const std::string& p : partes) t += (t.empty() ? "" : "; ") + p;
  return t;
}

}  // namespace

std::string_view NomeSituacao(TSituacaoEndereco s) {
  // Entries follow the enumerator order, so a new situation needs an entry at the same position in
  // both tables.
  static constexpr std::array<std::string_view, 8> kNomes = {"ok",  "divergente", "html", "404",
                                                             "5xx", "http",       "tls",  "inacessivel"};
  return kNomes[static_cast<std::size_t>(s)];
}

std::string_view DescricaoSituacao(TSituacaoEndereco s) {
  static constexpr std::array<std::string_view, 8> kDescricoes = {
      "Em ordem",         "WSDL divergente",          "Página HTML",  "Não encontrado (404)",
      "Erro do servidor", "Resposta HTTP inesperada", "Falha de TLS", "Inacessível"};
  return kDescricoes[static_cast<std::size_t>(s)];
}

TAvaliacaoEndereco AvaliarResposta(const TRespostaHTTP& r, const std::optional<TFatosWsdl>& esperado) {
  const int http = static_cast<int>(r.Status);
  // 404 is tested before the wider ranges: 403 gives seHttp and 502 gives seErroServidor, while
  // statuses below 300 go on to the content checks.
  if (http == 404) return Avaliacao(TSituacaoEndereco::seNaoEncontrado, http, LinhaHttp(r));
  if (http >= 500) return Avaliacao(TSituacaoEndereco::seErroServidor, http, LinhaHttp(r));
  if (http >= 300) return Avaliacao(TSituacaoEndereco::seHttp, http, LinhaHttp(r));
  if (EhHtml(r))
    return Avaliacao(TSituacaoEndereco::seHtml, http, "página HTML em vez do WSDL (" + LinhaHttp(r) + ")");

  const TWsdlLido wsdl = LerWsdl(r.Corpo);
  // The result starts as divergente, and only an empty difference list turns it into seOk.
  TAvaliacaoEndereco a = Avaliacao(TSituacaoEndereco::seDivergente, http, {});
  if (!esperado)
    a.Diferencas = {"sem os fatos oficiais do WSDL deste serviço e versão para comparar"};
  else
    a.Diferencas = DiferencasWsdl(*esperado, wsdl);
  if (a.Diferencas.empty()) {
    a.Situacao = TSituacaoEndereco::seOk;
    // The list can only be empty when esperado is present, because without facts it holds one
    // explanatory line.
    a.Detalhe = esperado->Operacao + ", SOAP 1.2";
  } else {
    a.Detalhe = Juntar(a.Diferencas);
  }
  // No WSDL published by an authoriser was found for the service: what it was held to is the peers'.
  if (esperado && !esperado->Oficial) a.Detalhe += kSemWsdlOficial;
  return a;
}

TAvaliacaoEndereco AvaliarFalha(const std::exception& e) {
  TFatosFalha f;
  f.Mensagem = e.what();
  f.Transporte = FatosDaExcecao(&e);
  if (f.Transporte) {
    // Only an exception that carries transport facts counts as transmitted, with its curl and HTTP
    // codes copied; otherwise only the message is diagnosed.
    f.Transmitiu = true;
    f.CodigoInterno = f.Transporte->CodigoCurl;
    f.CodigoHTTP = f.Transporte->CodigoHTTP;
  }
  const TDiagnostico d = DiagnosticarExcecao(f);
  // Only the two TLS layers give seTls; every other layer gives seInacessivel, with the HTTP code
  // that the diagnosis found.
  const bool tls = d.Camada == TCamadaFalha::cfHandshakeTLS || d.Camada == TCamadaFalha::cfServidorTLS;
  return Avaliacao(tls ? TSituacaoEndereco::seTls : TSituacaoEndereco::seInacessivel, d.CodigoHTTP, d.Texto);
}

}  // namespace quorel
