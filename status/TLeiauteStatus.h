#pragma once
// The status documents of the families whose request is one root holding tpAmb, perhaps cUF, and
// xServ, and whose reply is one root of the common fields (NFCom, NF3e, BP-e, DC-e): each family
// names its roots, its namespace and whether its schema asks for cUF; the code is shared.

#include <string_view>

#include "status/TConsStatServDFe.h"
#include "status/TRetConsStatServDFe.h"

namespace quorel {

struct TLeiauteStatus {
  std::string_view Raiz;         // "consStatServNFCom"
  std::string_view RaizRetorno;  // "retConsStatServNFCom"
  std::string_view Familia;      // the namespace's last part: "nfcom"
  bool ComCUF;                   // the schema asks for cUF between tpAmb and xServ
};

class TConsStatServLeiaute : public TConsStatServDFe {
 public:
  // Whether cUF is written: as the schema says, unless an authoriser is known to want otherwise.
  bool ComCUF() const { return FComCUF; }
  void SetComCUF(bool v) { FComCUF = v; }

  bool GerarXML() override;

 protected:
  explicit TConsStatServLeiaute(const TLeiauteStatus& l) : FLeiaute(l), FComCUF(l.ComCUF) {}

 private:
  const TLeiauteStatus& FLeiaute;
  bool FComCUF;
};

class TRetConsStatServLeiaute : public TRetConsStatServDFe {
 public:
  bool LerXml() override { return LerRetorno({FLeiaute.RaizRetorno}, true); }

 protected:
  explicit TRetConsStatServLeiaute(const TLeiauteStatus& l) : FLeiaute(l) {}

 private:
  const TLeiauteStatus& FLeiaute;
};

// A family's two documents, named by its layout (status/nfcom/).
template <const TLeiauteStatus& L>
class TConsStatServDe : public TConsStatServLeiaute {
 public:
  static constexpr const TLeiauteStatus& kLeiaute = L;
  TConsStatServDe() : TConsStatServLeiaute(L) {}
};

template <const TLeiauteStatus& L>
class TRetConsStatServDe : public TRetConsStatServLeiaute {
 public:
  TRetConsStatServDe() : TRetConsStatServLeiaute(L) {}
};

}  // namespace quorel
