#include "verificacao/ResumoConfianca.h"

#include <curl/curl.h>

#include <algorithm>

#include "security/Curl.h"

namespace quorel {

namespace {

// host:port of a URL as libcurl reads it (the port only when the URL names one); the URL itself
// when it cannot be parsed.
std::string ServidorDaUrl(const std::string& url) {
  const std::optional<std::string> host = ParteDaUrl(url, CURLUPART_HOST);
  if (!host) return url;
  const std::optional<std::string> porta = ParteDaUrl(url, CURLUPART_PORT);
  return porta ? *host + ":" + *porta : *host;
}

// Why the endpoint refused the client certificate ("HTTP 403", "TLS unknown_ca"); empty when it did not.
std::string Recusa(const TRespostaStatus& r) {
  const TDiagnostico& d = r.Diagnostico;
  if (d.CertificadoRecusado)
    return d.AlertaTLS > 0 ? "TLS " + NomeAlertaTLS(d.AlertaTLS) : std::string("TLS");
  if (d.CodigoHTTP == 403) return "HTTP 403";
  return {};
}

// The server took the certificate: the exchange went past TLS and was not refused.
bool Aceitou(const TRespostaStatus& r) {
  if (!Recusa(r).empty()) return false;
  if (r.Executou) return true;
  switch (r.Diagnostico.Camada) {
    case TCamadaFalha::cfHTTP:
    case TCamadaFalha::cfSOAP:
    case TCamadaFalha::cfServico:
      return r.Diagnostico.CodigoHTTP != 0;
    default:
      return false;
  }
}

}  // namespace

std::string TextoConfianca(const TConfiancaServidor& s) {
  std::string t = s.Verificado ? "servidor verificado" : "servidor não verificado: " + s.Motivo;
  if (!s.Emissor.empty()) t += "; emissor: " + s.Emissor;
  if (!s.Validade.empty()) t += "; válido até " + s.Validade;
  return t;
}

std::string LinhaServidoresNaoVerificados(
    const std::vector<std::pair<std::string, TConfiancaServidor>>& chamadas) {
  std::vector<std::string> vistos;
  std::string lista;
  for (const auto& [url, s] : chamadas) {
    if (!NaoVerificado(s)) continue;
    const std::string servidor = ServidorDaUrl(url);
    if (std::find(vistos.begin(), vistos.end(), servidor) != vistos.end()) continue;
    vistos.push_back(servidor);
    lista += (lista.empty() ? "" : "; ") + servidor + " (" + s.Motivo + ")";
  }
  if (vistos.empty()) return {};
  return std::to_string(vistos.size()) +
         (vistos.size() == 1 ? " servidor não verificado: " : " servidores não verificados: ") + lista;
}

std::string LinhaServidoresNaoVerificados(const TRelatorioVerificacao& r) {
  std::vector<std::pair<std::string, TConfiancaServidor>> chamadas;
  for (const TResultadoEtapa& l : r.Linhas)
    if (l.ChamadaFeita) chamadas.emplace_back(l.Retorno.URL, l.Servidor);
  return LinhaServidoresNaoVerificados(chamadas);
}

std::string LinhaServidoresNaoVerificados(const TResultadoPanorama& r) {
  std::vector<std::pair<std::string, TConfiancaServidor>> chamadas;
  for (const TEndpoint& e : r.Endpoints)
    if (e.Consultado) chamadas.emplace_back(e.URL, e.Resposta.Servidor);
  return LinhaServidoresNaoVerificados(chamadas);
}

std::string LinhaCertificadoRecusadoSo(const TResultadoPanorama& r) {
  std::vector<std::string> recusas;
  std::size_t aceitos = 0;
  for (const TEndpoint& e : r.Endpoints) {
    // Only this round's answers: a cell held back by the rate rules says nothing new.
    if (!e.Consultado || e.Espera.Motivo != TLimiteChamadas::TMotivo::mcNenhum) continue;
    if (const std::string motivo = Recusa(e.Resposta); !motivo.empty()) {
      const std::string item = e.UFRepresentante + " (" + motivo + ")";
      if (std::find(recusas.begin(), recusas.end(), item) == recusas.end()) recusas.push_back(item);
    } else if (Aceitou(e.Resposta)) {
      ++aceitos;
    }
  }
  if (recusas.empty() || aceitos == 0) return {};
  std::string t = "Certificado recusado só por: ";
  for (std::size_t i = 0; i < recusas.size(); ++i) t += (i ? ", " : "") + recusas[i];
  t += "; aceito pelos outros " + std::to_string(aceitos) + (aceitos == 1 ? " endereço" : " endereços") +
       " — o problema está nesses servidores, não no certificado";
  return t;
}

}  // namespace quorel
