#pragma once
// Common part of every family's status reply documents: the reader and the reply fields.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "status/TCamposRetornoStatus.h"
#include "xml/TLeitor.h"

namespace quorel {

class TRetConsStatServDFe : public TPublicaCamposStatus {
 public:
  virtual ~TRetConsStatServDFe() = default;

  TLeitor& Leitor() { return FLeitor; }
  // Average response time of the service, in seconds.
  std::int32_t tMed() const { return FCampos.tMed; }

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
};

}  // namespace quorel
