#pragma once
// The address table checking itself: every distinct status endpoint the families use asked for its
// WSDL, one at a time and never two within the interval (a second), each under the components'
// time-out, through the same certificate, proxy and server trust as the status calls. Nothing here
// runs by itself: a person or a timer asks for it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dfe/LinhasServicos.h"
#include "dfe/Wsdl.h"
#include "verificacao/AvaliacaoEndereco.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel {

class TComponentesVerificacao;
struct TRespostaHTTP;

struct TEnderecoVerificado {
  std::string URL;
  std::vector<TLinhaServico> Linhas;  // the rows that use it, in table order
  std::optional<TFatosWsdl>
      Esperado;  // the facts of their service (TLinhaServico::Fatos); nullopt when unknown
  TAvaliacaoEndereco Avaliacao;
};

// How the requests are spaced. The clock and the wait are given so that a test needs no real time:
// Agora is read once before each request, and Esperar is asked for the rest of the interval.
struct TRitmoVerificacao {
  std::chrono::milliseconds Intervalo{1000};
  std::function<std::chrono::steady_clock::time_point()> Agora = [] {
    return std::chrono::steady_clock::now();
  };
  std::function<void(std::chrono::milliseconds)> Esperar;  // empty: the calling thread sleeps
};

// Where the WSDLs come from. Obter raises when no HTTP reply came (that endpoint reads as tls or
// inacessivel); Guardar (optional) keeps each reply, and its exception ends the whole run (a local
// fault, not the endpoint's).
struct TAcessoWsdl {
  std::function<TRespostaHTTP(const std::string& endereco, const TLinhaServico& linha)> Obter;
  std::function<void(const std::string& endereco, const TLinhaServico& linha, const TRespostaHTTP& r)>
      Guardar;
};

// The rows grouped by URL (and expected facts) in table order, each group asked once, in turn.
// AoVerificar, when given, sees each endpoint as soon as it is judged. One endpoint's failure never
// stops the others; raises only what Guardar or AoVerificar raise.
std::vector<TEnderecoVerificado> VerificarEnderecos(
    const std::vector<TLinhaServico>& linhas, const TAcessoWsdl& acesso, const TRitmoVerificacao& ritmo = {},
    const std::function<void(const TEnderecoVerificado&)>& AoVerificar = {});

// The rows of the status services of the families whose components were built, in chain order, each
// from the table its component uses (the user's services file or the embedded one). Raises what
// reading a services file raises.
std::vector<TLinhaServico> LinhasDasFamilias(TComponentesVerificacao& c, TConjuntoFamilias familias);

// GETs through the component of the row's family (the principal one for a family not built), as its
// status calls go; each reply kept in that component's log folder as <moment>-<host>-wsdl.xml (.txt
// when it is no XML), never over another file. The components must outlive the result.
TAcessoWsdl AcessoPelosComponentes(TComponentesVerificacao& c);

// Loads the certificate and unlocks its key in every built component, so that a wrong password or
// an unreadable certificate stops the run before any request. Raises what loading raises.
void PrepararCertificados(TComponentesVerificacao& c);

}  // namespace quorel
