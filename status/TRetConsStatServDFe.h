#pragma once
// Common part of the three families' status reply documents: the reader and the ten reply fields.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "xml/Codigos.h"
#include "xml/DataHora.h"
#include "xml/TLeitor.h"

namespace quorel {

class TRetConsStatServDFe {
 public:
  virtual ~TRetConsStatServDFe() = default;

  TLeitor& Leitor() { return FLeitor; }
  const std::string& versao() const { return Fversao; }
  TdoxTipoAmbiente tpAmb() const { return FtpAmb; }
  const std::string& verAplic() const { return FverAplic; }
  std::int32_t cStat() const { return FcStat; }
  const std::string& xMotivo() const { return FxMotivo; }
  std::int32_t cUF() const { return FcUF; }
  // Date and time as written by the server (its UTC offset dropped); zero when absent.
  TDataHora dhRecbto() const { return FdhRecbto; }
  // Average response time of the service, in seconds.
  std::int32_t tMed() const { return FtMed; }
  TDataHora dhRetorno() const { return FdhRetorno; }
  const std::string& xObs() const { return FxObs; }
  // dhRecbto and dhRetorno exactly as the server wrote them (ISO 8601 with its UTC offset), entities
  // resolved and blanks trimmed; empty when absent.
  const std::string& dhRecbtoRecebido() const { return FdhRecbtoRecebido; }
  const std::string& dhRetornoRecebido() const { return FdhRetornoRecebido; }

  // Reads Leitor().Arquivo(). False when it holds no reply element or a field cannot be read; the
  // fields read before a failure keep their new values.
  virtual bool LerXml() = 0;

 protected:
  TRetConsStatServDFe() = default;

  // Reads from the first element named by one of raizes (tried in order). The version comes from
  // the root tag when versaoDaRaiz, else from the first "versao" of the element.
  bool LerRetorno(std::initializer_list<std::string_view> raizes, bool versaoDaRaiz);

 private:
  TLeitor FLeitor;
  std::string Fversao;
  TdoxTipoAmbiente FtpAmb = TdoxTipoAmbiente::taProducao;
  std::string FverAplic;
  std::int32_t FcStat = 0;
  std::string FxMotivo;
  std::int32_t FcUF = 0;
  TDataHora FdhRecbto;
  std::int32_t FtMed = 0;
  TDataHora FdhRetorno;
  std::string FxObs;
  std::string FdhRecbtoRecebido;
  std::string FdhRetornoRecebido;
};

}  // namespace quorel
