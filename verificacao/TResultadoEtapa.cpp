/*
 * Maps the outcome and environment enums to stable machine names and back, and names each
 * verification step. A report collects its rows' log warnings without duplicates. Each name table
 * is read in both directions by TNomesEnum.
 */
#include "verificacao/TResultadoEtapa.h"

#include <algorithm>

#include "xml/NomesEnum.h"

namespace quorel {

namespace {
// Listed in the declaration order of TDesfecho.
constexpr TNomesEnum<TDesfecho, 9> kNomesDesfecho({"aguardando", "verificando", "sucesso", "falha",
                                                   "contingencia", "impossivel-verificar", "nao-atendida",
                                                   "erro", "nao-selecionada"});
constexpr TNomesEnum<TdoxTipoAmbiente, 2> kNomesAmbiente({"producao", "homologacao"});
}  // namespace

std::string_view NomeAmbiente(TdoxTipoAmbiente a) noexcept {
  return kNomesAmbiente(a);
}

// Returns an empty optional for any name not in the table.
std::optional<TdoxTipoAmbiente> AmbienteDoNome(std::string_view nome) noexcept {
  return kNomesAmbiente.Valor(nome);
}

// Distinct non-empty warnings, each kept at its first occurrence, in row order.
std::vector<std::string> TRelatorioVerificacao::AvisosLog() const {
  std::vector<std::string> v;
  for (const TResultadoEtapa& l : Linhas) {
    if (!l.AvisoLog.empty() && std::find(v.begin(), v.end(), l.AvisoLog) == v.end()) v.push_back(l.AvisoLog);
  }
  return v;
}

// Any step past the certificate has a family, so the optional is dereferenced without a check.
std::string_view NomeEtapa(TEtapaVerificacao e) {
  if (e == TEtapaVerificacao::evInternet) return "internet";
  if (e == TEtapaVerificacao::evCertificado) return "certificado";
  return NomeFamilia(*FamiliaDaEtapa(e));
}

std::string_view NomeDesfecho(TDesfecho d) {
  return kNomesDesfecho(d);
}

std::optional<TDesfecho> DesfechoDoNome(std::string_view nome) {
  return kNomesDesfecho.Valor(nome);
}

}  // namespace quorel
