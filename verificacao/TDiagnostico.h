#pragma once
// Tells, for a status call that failed, which layer failed: something on this machine before
// anything was sent, name resolution, the TCP connection, a proxy, the TLS handshake (and whether
// the server refused the client certificate), the HTTP exchange, the SOAP layer, or the service
// itself answering a cStat other than 107. Local faults and SEFAZ faults read apart.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "security/FatosTransporte.h"

namespace quorel {

enum class TCamadaFalha : std::uint8_t {
  cfNenhuma,        // the call succeeded
  cfLocal,          // before anything went out: address table, schemas, saving, certificate, settings
  cfResolucaoNome,  // the server's name did not resolve
  cfConexaoTCP,     // no TCP connection to the server
  cfProxy,          // the configured proxy failed or refused
  cfHandshakeTLS,   // the TLS handshake failed
  cfHTTP,           // the HTTP exchange: status code, content type, cut or missing reply, time-out
  cfSOAP,           // a SOAP fault, or a reply without the status document
  cfServico,        // the service answered, with a cStat other than 107
  cfServidorTLS,    // the server did not prove who it is, and the post was refused for it (strict mode)
};

// Stable identifier for machine-readable output: "nenhuma", "local", "resolucao-nome", "conexao-tcp",
// "proxy", "tls", "http", "soap", "cstat", "tls-servidor".
std::string_view NomeCamada(TCamadaFalha c);
// The layer of a name as written above; empty when unknown.
std::optional<TCamadaFalha> CamadaDoNome(std::string_view nome);
// Portuguese name of the layer for people ("Conexão TCP", ...).
std::string_view DescricaoCamada(TCamadaFalha c);

struct TDiagnostico {
  TCamadaFalha Camada = TCamadaFalha::cfNenhuma;
  // The TLS handshake failed because the server refused the client certificate.
  bool CertificadoRecusado = false;
  // What the transport reported for the call (0 when nothing).
  int CodigoHTTP = 0;
  int CodigoInterno = 0;  // libcurl's result code
  int AlertaTLS = -1;     // TLS alert the server sent (description number); -1 none or unknown
  // One Portuguese line: the layer, then the detail ("Conexão TCP: Failed to connect ...").
  std::string Texto;

  bool Falhou() const { return Camada != TCamadaFalha::cfNenhuma; }
};

// What is known about a call that raised.
struct TFatosFalha {
  // The transport was asked to post (its transmit-error hook fired); false when the call failed
  // before that (address table, schema folder, saving the request, expired certificate).
  bool Transmitiu = false;
  int CodigoInterno = 0;  // the facade's InternalErrorCode after the failure
  int CodigoHTTP = 0;     // the facade's HTTPResultCode after the failure
  std::string Mensagem;   // the exception's message
  // The transport verifies the server's certificate (a CA bundle is configured). Without that, a
  // peer-verification failure can only be the server's alert about our own certificate.
  bool VerificaServidor = false;
  // What the transport recorded about the failed post (the exception's facts); null when the
  // exception carries none, and then the codes and the message above decide.
  std::shared_ptr<const TFatosTransporte> Transporte{};
};

TDiagnostico DiagnosticarExcecao(const TFatosFalha& f);

// A call that returned: cStat 107 is no failure; any other cStat read from the reply is the
// service's; no status code that reads as one (cStat 0) is the SOAP layer's, with the fault's reason
// when the reply carries one and the server's xMotivo when it gave one.
TDiagnostico DiagnosticarResposta(int cStat, std::string_view xMotivo, std::string_view RetornoWS,
                                  int CodigoHTTP = 0);

// The text of a SOAP fault (SOAP 1.2 Reason/Text or SOAP 1.1 faultstring); empty when none.
std::string MotivoFalhaSoap(std::string_view RetornoWS);

}  // namespace quorel
