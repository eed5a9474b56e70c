/*
 * Keeps, for each URL and certificate pair, the earliest time the next call may be made. Registrar
 * stores a wait after a call, and Consultar reports it until it ends.
 */
#include "verificacao/TLimiteChamadas.h"

namespace quorel {

namespace {

// The newline keeps the URL apart from the certificate in the key.
std::string Chave(const std::string& URL, const std::string& Certificado) {
  return URL + '\n' + Certificado;
}

}  // namespace

TLimiteChamadas::TEspera TLimiteChamadas::Consultar(const std::string& URL, const std::string& Certificado,
                                                    TRelogio::time_point agora) const {
  const auto i = FProximas.find(Chave(URL, Certificado));
  // Expired entries stay in the map but read as no wait.
  if (i == FProximas.end() || agora >= i->second.Ate) return {};
  return i->second;
}

void TLimiteChamadas::Registrar(const std::string& URL, const std::string& Certificado,
                                TRelogio::time_point agora, int cStat) {
  TEspera e;
  // Each registration replaces the pair's earlier wait, so a later call can shorten a 656 wait.
  e.Motivo = cStat == 656 ? TMotivo::mcConsumoIndevido : TMotivo::mcIntervaloMinimo;
  e.Ate = agora + (cStat == 656 ? kEsperaApos656 : kIntervaloMinimo);
  FProximas[Chave(URL, Certificado)] = e;
}

const char* NomeMotivo(TLimiteChamadas::TMotivo m) {
  switch (m) {
    case TLimiteChamadas::TMotivo::mcIntervaloMinimo:
      return "intervalo-minimo";
    case TLimiteChamadas::TMotivo::mcConsumoIndevido:
      return "cstat-656";
    case TLimiteChamadas::TMotivo::mcNenhum:
      break;
  }
  // mcNenhum has no name: an empty string.
  return "";
}

}  // namespace quorel
