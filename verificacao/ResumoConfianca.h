#pragma once
// One-line summaries of trust that front ends print beside their results: which SEFAZ servers did
// not prove who they are, and whether a certificate refused by some authorisers was accepted by the
// others (then the fault lies with those servers, not with the certificate).

#include <string>
#include <string_view>
#include <vector>

#include "verificacao/TPanorama.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel {

// The mark a front end puts on a service line or cell whose server was not verified.
inline constexpr const char* kMarcaNaoVerificado = "⚠";

// A server was reached over TLS and did not prove itself.
inline bool NaoVerificado(const TConfiancaServidor& s) {
  return s.Avaliado && !s.Verificado;
}

// "servidor verificado" or "servidor não verificado: <motivo>", then the certificate's issuer and
// expiry when known. Never raises.
std::string TextoConfianca(const TConfiancaServidor& s);

// "3 servidores não verificados: host:porta (motivo); ..." over the calls given as (URL, trust),
// each server (host and port of its URL) once, in the order first seen; empty when every server was
// verified or none was reached. Never raises.
std::string LinhaServidoresNaoVerificados(
    const std::vector<std::pair<std::string, TConfiancaServidor>>& chamadas);
std::string LinhaServidoresNaoVerificados(const TRelatorioVerificacao& r);
std::string LinhaServidoresNaoVerificados(const TResultadoPanorama& r);

// "Certificado recusado só por: BA (HTTP 403), GO (TLS unknown_ca); aceito pelos outros 21 endereços
// — o problema está nesses servidores, não no certificado" when this round some endpoints refused
// the client certificate (TLS alert or HTTP 403) and others accepted it; empty otherwise.
std::string LinhaCertificadoRecusadoSo(const TResultadoPanorama& r);

}  // namespace quorel
