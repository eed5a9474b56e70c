#include "verificacao/TDiagnostico.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <initializer_list>

#include "xml/NomesEnum.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

// The status calls put this in front of the caught exception's message.
constexpr std::string_view kPrefixoErroStatus =
    "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n";

bool Contem(std::string_view texto, std::string_view parte) {
  return texto.find(parte) != std::string_view::npos;
}

bool ContemAlgum(std::string_view texto, std::initializer_list<std::string_view> partes) {
  return std::ranges::any_of(partes, [&](std::string_view p) { return Contem(texto, p); });
}

// The exception's own detail, without the status call's prefix, on one line.
std::string Detalhe(std::string_view mensagem) {
  if (mensagem.starts_with(kPrefixoErroStatus)) mensagem.remove_prefix(kPrefixoErroStatus.size());
  return Aparar(TrocarQuebrasDeLinha(mensagem, " "));
}

// TLS alerts a server sends when it will not take the client certificate (OpenSSL's wording).
bool AlertaDeCertificado(std::string_view minusculas) {
  return Contem(minusculas, "alert") &&
         ContemAlgum(minusculas, {"certificate required", "bad certificate", "unknown ca",
                                  "certificate expired", "certificate revoked", "certificate unknown",
                                  "unsupported certificate", "access denied"});
}

bool TextoDeTls(std::string_view minusculas) {
  return ContemAlgum(minusculas, {"ssl", "tls", "alert", "certificate", "handshake"});
}

bool TextoDeProxy(std::string_view minusculas) {
  return ContemAlgum(minusculas, {"proxy", "connect tunnel"});
}

// The layer of a libcurl result code; the message settles the codes several layers share.
TCamadaFalha CamadaDoCodigo(int codigo, std::string_view m) {
  switch (static_cast<CURLcode>(codigo)) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return TCamadaFalha::cfLocal;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TCamadaFalha::cfProxy;
    case CURLE_COULDNT_RESOLVE_HOST:
      return TCamadaFalha::cfResolucaoNome;
    case CURLE_COULDNT_CONNECT:
      return TextoDeProxy(m) ? TCamadaFalha::cfProxy : TCamadaFalha::cfConexaoTCP;
    case CURLE_OPERATION_TIMEDOUT:
      // One code for every phase: libcurl's text names the phase.
      if (Contem(m, "resolv")) return TCamadaFalha::cfResolucaoNome;
      if (ContemAlgum(m, {"ssl", "tls"})) return TCamadaFalha::cfHandshakeTLS;
      if (ContemAlgum(m, {"connection timed out", "connection timeout", "failed to connect"}))
        return TCamadaFalha::cfConexaoTCP;
      return TCamadaFalha::cfHTTP;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return TCamadaFalha::cfHandshakeTLS;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // A refused client certificate under TLS 1.3 arrives after the handshake, as a send or
      // receive error carrying the server's alert.
      if (TextoDeProxy(m)) return TCamadaFalha::cfProxy;
      if (TextoDeTls(m)) return TCamadaFalha::cfHandshakeTLS;
      return TCamadaFalha::cfHTTP;
    case CURLE_PROXY:
      return TCamadaFalha::cfProxy;
    default:
      return TCamadaFalha::cfHTTP;
  }
}

// The layer from what the transport recorded: its code, how far the post got and the alert the
// server sent. Only a send or receive error after the handshake with no alert is left to the text
// (under TLS 1.3 a refused certificate may surface as a broken pipe on the encrypted stream).
TCamadaFalha CamadaDosFatos(const TFatosTransporte& t, std::string_view m) {
  if (t.Servidor.Recusado) return TCamadaFalha::cfServidorTLS;
  if (t.CodigoCurl == CURLE_OK) return TCamadaFalha::cfHTTP;  // status, content type or empty reply
  switch (static_cast<CURLcode>(t.CodigoCurl)) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return TCamadaFalha::cfLocal;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
      return TCamadaFalha::cfProxy;
    case CURLE_COULDNT_RESOLVE_HOST:
      return TCamadaFalha::cfResolucaoNome;
    default:
      break;
  }
  switch (t.Fase) {
    case TFaseTransporte::ftResolucao:
      return TCamadaFalha::cfResolucaoNome;
    case TFaseTransporte::ftConexao:
      return TCamadaFalha::cfConexaoTCP;
    case TFaseTransporte::ftProxy:
      return TCamadaFalha::cfProxy;
    case TFaseTransporte::ftTLS:
      return TCamadaFalha::cfHandshakeTLS;
    case TFaseTransporte::ftEnvio:
    case TFaseTransporte::ftRecepcao:
      if (t.AlertaTLS > 0) return TCamadaFalha::cfHandshakeTLS;
      if (t.CodigoCurl == CURLE_SEND_ERROR || t.CodigoCurl == CURLE_RECV_ERROR)
        return CamadaDoCodigo(t.CodigoCurl, m);
      return TCamadaFalha::cfHTTP;
    case TFaseTransporte::ftConcluida:
      return TCamadaFalha::cfHTTP;
    case TFaseTransporte::ftNenhuma:
    case TFaseTransporte::ftPreparo:
      break;
  }
  return CamadaDoCodigo(t.CodigoCurl, m);
}

// Without a transport code: what the transport's own texts say.
TCamadaFalha CamadaDoTexto(std::string_view m, int codigoHTTP) {
  if (ContemAlgum(m, {"could not resolve host", "couldn't resolve host", "name or service not known"}))
    return TCamadaFalha::cfResolucaoNome;
  if (TextoDeProxy(m)) return TCamadaFalha::cfProxy;
  if (ContemAlgum(m, {"failed to connect", "connection refused", "couldn't connect", "no route to host"}))
    return TCamadaFalha::cfConexaoTCP;
  if (AlertaDeCertificado(m) || ContemAlgum(m, {"ssl", "tls "})) return TCamadaFalha::cfHandshakeTLS;
  if (codigoHTTP != 0 || Contem(m, "content-type")) return TCamadaFalha::cfHTTP;
  return TCamadaFalha::cfLocal;
}

std::string Juntar(TCamadaFalha c, std::string_view detalhe) {
  std::string t(DescricaoCamada(c));
  if (!detalhe.empty()) t.append(": ").append(detalhe);
  return t;
}

// Where the first start tag whose local name is `nome` (any namespace prefix) ends: the position of
// its ">", or npos when there is none. `vazio` tells whether it closes itself.
std::size_t FimDaTag(std::string_view xml, std::string_view nome, bool& vazio) {
  for (std::size_t p = xml.find('<'); p != std::string_view::npos; p = xml.find('<', p + 1)) {
    const std::size_t fimNome = xml.find_first_of(" \t\r\n/>", p + 1);
    if (fimNome == std::string_view::npos) break;
    std::string_view tag = xml.substr(p + 1, fimNome - p - 1);
    if (const std::size_t dp = tag.find(':'); dp != std::string_view::npos) tag.remove_prefix(dp + 1);
    if (tag != nome) continue;
    const std::size_t fim = xml.find('>', fimNome);
    if (fim == std::string_view::npos) break;
    vazio = xml[fim - 1] == '/';
    return fim;
  }
  return std::string_view::npos;
}

// The text right inside the first element of that local name, up to the next tag, its references
// decoded as a parser would ("---&gt;" is shown "--->").
std::string TextoDoElemento(std::string_view xml, std::string_view nome, bool aparar = true) {
  bool vazio = false;
  const std::size_t ini = FimDaTag(xml, nome, vazio);
  if (ini == std::string_view::npos || vazio) return {};
  const std::size_t fim = xml.find('<', ini + 1);
  const std::string texto = DecodificarReferencias(
      xml.substr(ini + 1, (fim == std::string_view::npos ? xml.size() : fim) - ini - 1));
  return aparar ? Aparar(texto) : texto;
}

}  // namespace

constexpr TNomesEnum<TCamadaFalha, 10> kNomesCamada({"nenhuma", "local", "resolucao-nome", "conexao-tcp",
                                                     "proxy", "tls", "http", "soap", "cstat",
                                                     "tls-servidor"});

std::string_view NomeCamada(TCamadaFalha c) {
  return kNomesCamada(c);
}

std::optional<TCamadaFalha> CamadaDoNome(std::string_view nome) {
  return kNomesCamada.Valor(nome);
}

std::string_view DescricaoCamada(TCamadaFalha c) {
  static constexpr std::array<std::string_view, 10> kDescricoes = {"Sem falha",
                                                                   "Falha local, antes do envio",
                                                                   "Resolução do nome do servidor",
                                                                   "Conexão TCP",
                                                                   "Proxy",
                                                                   "Handshake TLS",
                                                                   "Troca HTTP",
                                                                   "Resposta SOAP",
                                                                   "Serviço da SEFAZ",
                                                                   "Identidade do servidor"};
  return kDescricoes[static_cast<std::size_t>(c)];
}

TDiagnostico DiagnosticarExcecao(const TFatosFalha& f) {
  TDiagnostico d;
  d.CodigoHTTP = f.CodigoHTTP;
  d.CodigoInterno = f.CodigoInterno;
  const std::string m = Minusculas(f.Mensagem);
  const TFatosTransporte* t = f.Transporte.get();
  if (t) d.AlertaTLS = t->AlertaTLS;
  if (!f.Transmitiu) {
    d.Camada = TCamadaFalha::cfLocal;
  } else if (t && t->Fase != TFaseTransporte::ftNenhuma) {
    d.Camada = CamadaDosFatos(*t, m);
  } else if (f.CodigoInterno != 0) {
    d.Camada = CamadaDoCodigo(f.CodigoInterno, m);
  } else {
    d.Camada = CamadaDoTexto(m, f.CodigoHTTP);
  }
  if (t && t->Fase != TFaseTransporte::ftNenhuma && f.Transmitiu) {
    // The alert the server sent says it; a peer-verification failure while the server's own
    // certificate passed can only be the server's verdict on ours.
    d.CertificadoRecusado =
        d.Camada == TCamadaFalha::cfHandshakeTLS &&
        (AlertaRecusaCertificado(t->AlertaTLS) || (t->AlertaTLS <= 0 && AlertaDeCertificado(m)) ||
         (t->CodigoCurl == CURLE_PEER_FAILED_VERIFICATION && t->VerificacaoTLS == 0 &&
          !t->Servidor.Recusado));
  } else {
    // libcurl reports the server's "certificate expired" alert as a failed peer verification.
    d.CertificadoRecusado = d.Camada == TCamadaFalha::cfHandshakeTLS &&
                            (AlertaDeCertificado(m) ||
                             (f.CodigoInterno == CURLE_PEER_FAILED_VERIFICATION && !f.VerificaServidor));
  }

  if (d.Camada == TCamadaFalha::cfServidorTLS) {
    d.Texto = kMsgServidorNaoComprovado + t->Servidor.Motivo;
    return d;
  }
  std::string detalhe = Detalhe(f.Mensagem);
  if (d.CertificadoRecusado) detalhe = "o servidor recusou o certificado digital (" + detalhe + ")";
  d.Texto = Juntar(d.Camada, detalhe);
  return d;
}

TDiagnostico DiagnosticarResposta(int cStat, std::string_view xMotivo, std::string_view RetornoWS,
                                  int CodigoHTTP) {
  TDiagnostico d;
  d.CodigoHTTP = CodigoHTTP;
  if (cStat == 107) return d;
  if (cStat != 0) {
    d.Camada = TCamadaFalha::cfServico;
    d.Texto = Juntar(d.Camada, "cStat " + std::to_string(cStat) + " - " + std::string(xMotivo));
    return d;
  }
  d.Camada = TCamadaFalha::cfSOAP;
  std::string motivo = MotivoFalhaSoap(RetornoWS);
  if (!motivo.empty()) {
    motivo = "SOAP Fault: " + motivo;
  } else if (Aparar(RetornoWS).empty()) {
    motivo = "resposta vazia";
  } else if (const std::string cStatLido = TextoDoElemento(RetornoWS, "cStat", false); !cStatLido.empty()) {
    // The reader takes no cStat that is not 3 or 4 digits: never a success, and said as it came.
    motivo = "cStat inválido na resposta: '" + std::string(CaracteresIniciais(cStatLido, 40)) + "'";
  } else {
    motivo = xMotivo.empty() ? "resposta sem o documento de status" : "resposta sem cStat";
  }
  // The server's reason, when it gave one, says what its status code could not.
  if (!xMotivo.empty()) motivo += " (xMotivo: " + std::string(xMotivo) + ")";
  if (CodigoHTTP != 0) motivo += " (HTTP " + std::to_string(CodigoHTTP) + ")";
  d.Texto = Juntar(d.Camada, motivo);
  return d;
}

std::string MotivoFalhaSoap(std::string_view RetornoWS) {
  bool vazio = false;
  if (FimDaTag(RetornoWS, "Fault", vazio) == std::string_view::npos) return {};
  // SOAP 1.2: Fault/Reason/Text; SOAP 1.1: faultstring; else the fault code.
  for (std::string_view nome : {"Text", "faultstring", "Value", "faultcode"}) {
    if (std::string t = TextoDoElemento(RetornoWS, nome); !t.empty()) return t;
  }
  return "sem motivo";
}

}  // namespace quorel
