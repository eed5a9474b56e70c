#pragma once
// The fields of a status reply, as one value: the reply document reads them, the status call object
// of each family keeps them, and the verification hands them to the front ends, all as this type,
// copied whole. Members are spelled as the reply's own elements (tMed, dhRecbto).

#include <cstdint>
#include <string>

#include "xml/Codigos.h"
#include "xml/DataHora.h"

namespace quorel {

struct TCamposRetornoStatus {
  std::string versao;
  TdoxTipoAmbiente tpAmb = TdoxTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cStat = 0;
  std::string xMotivo;
  std::int32_t cUF = 0;
  // As written by the server, its UTC offset dropped; zero when absent.
  TDataHora dhRecbto;
  // Average response time of the service, in seconds.
  std::int32_t tMed = 0;
  TDataHora dhRetorno;
  std::string xObs;
  // dhRecbto and dhRetorno exactly as the server wrote them (ISO 8601 with its UTC offset), entities
  // resolved and blanks trimmed; empty when absent.
  std::string dhRecbtoRecebido;
  std::string dhRetornoRecebido;

  friend bool operator==(const TCamposRetornoStatus&, const TCamposRetornoStatus&) = default;
};

// Holds the fields and publishes each under its own name. The average time is left to the holder:
// the reply document publishes it as tMed, the status call object as TMed.
class TPublicaCamposStatus {
 public:
  const TCamposRetornoStatus& Campos() const { return FCampos; }
  const std::string& versao() const { return FCampos.versao; }
  TdoxTipoAmbiente tpAmb() const { return FCampos.tpAmb; }
  const std::string& verAplic() const { return FCampos.verAplic; }
  std::int32_t cStat() const { return FCampos.cStat; }
  const std::string& xMotivo() const { return FCampos.xMotivo; }
  std::int32_t cUF() const { return FCampos.cUF; }
  TDataHora dhRecbto() const { return FCampos.dhRecbto; }
  TDataHora dhRetorno() const { return FCampos.dhRetorno; }
  const std::string& xObs() const { return FCampos.xObs; }
  const std::string& dhRecbtoRecebido() const { return FCampos.dhRecbtoRecebido; }
  const std::string& dhRetornoRecebido() const { return FCampos.dhRetornoRecebido; }

 protected:
  TPublicaCamposStatus() = default;
  ~TPublicaCamposStatus() = default;

  TCamposRetornoStatus FCampos;
};

}  // namespace quorel
