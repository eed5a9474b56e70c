#pragma once
// What `quorel-status servicos` alone is told (the certificate, time-out, proxy and services file are
// the run's own options). The texts are kept as typed and read after parsing.

#include <optional>
#include <string>
#include <vector>

#include "verificacao/TResultadoEtapa.h"
#include "xml/Codigos.h"

namespace quorel::cli {

struct TOpcoesServicos {
  bool Verificar = false;                    // ask each distinct endpoint for its WSDL
  std::vector<std::string> UFs;              // only these UFs; empty: every row of the table
  std::optional<TdoxTipoAmbiente> Ambiente;  // only this environment; empty: both
  TConjuntoFamilias Familias{};              // the default families unless --familias says otherwise
  bool TodasFamilias = false;                // --todas-familias

  // As typed.
  std::string AmbienteTexto;
  std::vector<std::string> UFsTexto, FamiliasTexto;
};

}  // namespace quorel::cli
