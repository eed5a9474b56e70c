#pragma once
// The four fiscal-document components a verification asks, with the settings they are designed
// with: production, the CAPICOM-with-SOAP back end, no wait before receipts, "|" as line break in
// messages, the alert format, and today's layouts (NF-e and NFC-e 4.00, CT-e 4.00, MDF-e 3.00).
// Each component has its own configuration, facade and call objects, so calls of different
// families may run on different threads; one component must not run two calls at once.

#include <filesystem>
#include <functional>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "verificacao/TAjustesComponentes.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel {

class TComponentesVerificacao {
 public:
  static constexpr const char* kFormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

  TComponentesVerificacao();
  TComponentesVerificacao(const TComponentesVerificacao&) = delete;
  TComponentesVerificacao& operator=(const TComponentesVerificacao&) = delete;

  TZeltNFe& ZeltNFe1() { return FNFe; }
  TZeltNFe& ZeltNFCe1() { return FNFCe; }
  TZeltCTe& ZeltCTe1() { return FCTe; }
  TZeltMDFe& ZeltMDFe1() { return FMDFe; }
  // The component that calls the status service of a family.
  TZeltDFe& Componente(TFamiliaStatus f);

  // Calls visita with the family's component as its own type (TZeltNFe&, TZeltCTe& or TZeltMDFe&)
  // and returns what it returns; every call of visita must return the same type.
  template <class F>
  decltype(auto) Visitar(TFamiliaStatus f, F&& visita) {
    switch (f) {
      case TFamiliaStatus::fsNFe:
        return visita(FNFe);
      case TFamiliaStatus::fsCTe:
        return visita(FCTe);
      case TFamiliaStatus::fsNFCe:
        return visita(FNFCe);
      case TFamiliaStatus::fsMDFe:
        break;
    }
    return visita(FMDFe);
  }

  // Runs `f` on the four components in the order NF-e, CT-e, NFC-e, MDF-e (certificate, proxy,
  // time-out, services INI and the like are set on all four alike).
  void ParaCada(const std::function<void(TZeltDFe&)>& f);

  // Points every component's save, document, event and download paths into its folder under
  // PastaLogs ("NFe", "CTe", "NFCe", "MDFe") and its schema path into PastaSchemas ("NFe/" for
  // NF-e and NFC-e, "CTe/", "MDFe/").
  void DefinirPastas(const std::filesystem::path& PastaLogs, const std::filesystem::path& PastaSchemas);

  // Sets the certificate, time-out, proxy, services INI and environment on the four components,
  // points their folders (DefinirPastas) and creates the log folders. Raises what reading the
  // services INI raises.
  void Ajustar(const TAjustesComponentes& a);

  // Creates PastaLogs/NFe, NFCe, CTe and MDFe with any missing parent; failures are left for the
  // first save to report.
  static void CriarPastasDeLogs(const std::filesystem::path& PastaLogs);

 private:
  TZeltNFe FNFe;
  TZeltNFe FNFCe;
  TZeltCTe FCTe;
  TZeltMDFe FMDFe;
};

}  // namespace quorel
