#pragma once
// What the HTTPS transport learned about one post, kept as data so that the layers above read facts
// (libcurl's code, the HTTP status, the TLS alert, how far the exchange got, what the server proved)
// instead of the prose of a message. Plain values: no library handle lives here.

#include <memory>
#include <string>
#include <vector>

#include "xml/Excecoes.h"

namespace quorel {

// How far a post got before it ended.
enum class TFaseTransporte {
  ftNenhuma,    // no post was tried
  ftPreparo,    // before connecting: settings, offline mode, the transport's own set-up
  ftResolucao,  // resolving the server's (or the proxy's) name
  ftConexao,    // the TCP connection to the server
  ftProxy,      // reaching the proxy or its tunnel (CONNECT)
  ftTLS,        // the TLS handshake
  ftEnvio,      // connected, sending the request
  ftRecepcao,   // the request went out, waiting for or reading the reply
  ftConcluida,  // a whole HTTP reply came back
};

// What the server's certificate proved, judged against the trust store, whatever the post's fate.
struct TConfiancaServidor {
  // A TLS handshake reached the server's certificate (false for plain HTTP or a post that never got
  // that far: then nothing below is known).
  bool Avaliado = false;
  // Chain to a trusted anchor, valid dates and the host name all hold, and no weakness was seen.
  bool Verificado = false;
  // Empty when verified; else OpenSSL's reason ("unable to get local issuer certificate",
  // "certificate has expired", "hostname mismatch", ...) or the weakness ("DH de 1024 bits").
  std::string Motivo;
  int CodigoVerificacao = 0;  // OpenSSL's X509_V_ code of the chain check (0 = ok)
  // The server certificate's subject and issuer (RFC 2253) and its expiry (ISO 8601, UTC).
  std::string Sujeito, Emissor, Validade;
  // What is weak in the connection even when the chain holds: "DH de 1024 bits", "sem renegociação segura".
  std::vector<std::string> Fraquezas;
  // The post was refused because the server did not prove itself (strict mode or a CA bundle).
  bool Recusado = false;
};

struct TFatosTransporte final : TDetalhesFalha {
  int CodigoCurl = 0;       // libcurl's result (0 = the exchange completed)
  int CodigoHTTP = 0;       // HTTP status of the reply; 0 without one
  int CodigoProxy = 0;      // HTTP status of the proxy's CONNECT reply; 0 without a proxy tunnel
  long VerificacaoTLS = 0;  // what OpenSSL's own handshake check of the peer said (X509_V_ code)
  // TLS alert the server sent (its description number, 42 bad_certificate, 48 unknown_ca, ...); -1 none.
  int AlertaTLS = -1;
  TFaseTransporte Fase = TFaseTransporte::ftNenhuma;
  bool ViaProxy = false;
  bool Cancelada = false;  // a stop was requested: the post was ended, not failed
  TConfiancaServidor Servidor;
};

// Strict mode's refusal of a server, followed by its reason.
inline constexpr const char* kMsgServidorNaoComprovado = "Servidor não comprovou sua identidade: ";

// The facts as an exception carries them.
inline std::shared_ptr<const TDetalhesFalha> ComoDetalhes(TFatosTransporte f) {
  return std::make_shared<const TFatosTransporte>(std::move(f));
}
// The transport facts an exception carries; null when it carries none (or is not ours). Never raises.
std::shared_ptr<const TFatosTransporte> FatosDaExcecao(const std::exception* e) noexcept;
// The same, for one of ours seen directly. Never raises.
const TFatosTransporte* FatosTransporte(const EZeltDFeException& e) noexcept;

// OpenSSL's short name of a TLS alert description ("unknown_ca"); "alerta N" for an unknown number.
std::string NomeAlertaTLS(int descricao);
// The alert tells that the server would not take the client's certificate.
bool AlertaRecusaCertificado(int descricao);

}  // namespace quorel
