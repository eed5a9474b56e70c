#pragma once
// How a status endpoint answered for its WSDL ("?wsdl"), judged once for both front ends: the
// official service, another one, an HTML page, 404, 5xx, another HTTP status, a failed TLS handshake,
// or no answer at all.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/Wsdl.h"

namespace quorel {

struct TRespostaHTTP;

enum class TSituacaoEndereco {
  seOk,             // a WSDL of the official service: namespace, operation, SOAP 1.2 binding
  seDivergente,     // it answered with another description, or with something that is no WSDL
  seHtml,           // an HTML page where the WSDL should be
  seNaoEncontrado,  // HTTP 404
  seErroServidor,   // HTTP 5xx
  seHttp,           // any other HTTP status of 300 or more (a redirection, 403, ...)
  seTls,            // the TLS handshake failed (the client certificate refused included), or the server
                    // did not prove who it is in strict mode
  seInacessivel,    // no HTTP reply: name, connection, proxy, time-out, a cut reply, offline mode
};

// Stable names for machine-readable output: "ok", "divergente", "html", "404", "5xx", "http", "tls",
// "inacessivel". Never raises.
std::string_view NomeSituacao(TSituacaoEndereco s);
// Portuguese for people ("Em ordem", "Página HTML", ...). Never raises.
std::string_view DescricaoSituacao(TSituacaoEndereco s);

// Closes the detail of an endpoint held to peers' facts.
inline constexpr std::string_view kSemWsdlOficial =
    " (comparado a fatos de pares: não há WSDL oficial publicado)";

struct TAvaliacaoEndereco {
  TSituacaoEndereco Situacao = TSituacaoEndereco::seInacessivel;
  int CodigoHTTP = 0;  // 0 without an HTTP reply
  // One Portuguese line. It may quote the server (names, reason phrase): show it through TextoVisivel.
  std::string Detalhe;
  std::vector<std::string> Diferencas;  // divergente: what differs, one line each

  bool Ok() const { return Situacao == TSituacaoEndereco::seOk; }
};

// An HTTP reply, whatever its status, against the facts of the row's service (nullopt when none are
// known: then even a WSDL cannot be confirmed and reads as divergente); the detail says when those
// facts are only peers'. Never raises but
// std::bad_alloc.
TAvaliacaoEndereco AvaliarResposta(const TRespostaHTTP& r, const std::optional<TFatosWsdl>& esperado);

// A GET that got no HTTP reply, from the exception it raised (the transport's facts when it carries
// them, else its text). Never raises but std::bad_alloc.
TAvaliacaoEndereco AvaliarFalha(const std::exception& e);

}  // namespace quorel
