#pragma once
// The four fiscal-document components a verification asks, with the settings they are designed
// with: production, the CAPICOM-with-SOAP back end, no wait before receipts, "|" as line break in
// messages, the alert format, and today's layouts (NF-e and NFC-e 4.00, CT-e 4.00, MDF-e 3.00).
// Each component has its own configuration, facade and call objects, so calls of different
// families may run on different threads; one component must not run two calls at once. Only the
// components of the families asked for are built (NF-e's when none is asked: the certificate is
// read through one); they share the decoded certificate and the parsed address table.

#include <filesystem>
#include <functional>
#include <memory>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "verificacao/TAjustesComponentes.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel {

class TComponentesVerificacao {
 public:
  static constexpr const char* kFormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

  // The components of Familias (all four by default).
  explicit TComponentesVerificacao(TConjuntoFamilias Familias = TConjuntoFamilias{});
  ~TComponentesVerificacao();
  TComponentesVerificacao(const TComponentesVerificacao&) = delete;
  TComponentesVerificacao& operator=(const TComponentesVerificacao&) = delete;

  // The component of a family; these and Componente raise std::logic_error for a family that was
  // not built (see Tem).
  TZeltNFe& ZeltNFe1() { return Exigir(FNFe, TFamiliaStatus::fsNFe); }
  TZeltNFe& ZeltNFCe1() { return Exigir(FNFCe, TFamiliaStatus::fsNFCe); }
  TZeltCTe& ZeltCTe1() { return Exigir(FCTe, TFamiliaStatus::fsCTe); }
  TZeltMDFe& ZeltMDFe1() { return Exigir(FMDFe, TFamiliaStatus::fsMDFe); }
  // The component that calls the status service of a family.
  TZeltDFe& Componente(TFamiliaStatus f);
  // Whether the family's component was built.
  bool Tem(TFamiliaStatus f) const;
  // The first component built in chain order (NF-e, CT-e, NFC-e, MDF-e): the one whose facade
  // answers for the certificate when the caller has no family in mind.
  TZeltDFe& Principal();

  // Calls visita with the family's component as its own type (TZeltNFe&, TZeltCTe& or TZeltMDFe&)
  // and returns what it returns; every call of visita must return the same type.
  template <class F>
  decltype(auto) Visitar(TFamiliaStatus f, F&& visita) {
    switch (f) {
      case TFamiliaStatus::fsNFe:
        return visita(ZeltNFe1());
      case TFamiliaStatus::fsCTe:
        return visita(ZeltCTe1());
      case TFamiliaStatus::fsNFCe:
        return visita(ZeltNFCe1());
      case TFamiliaStatus::fsMDFe:
        break;
    }
    return visita(ZeltMDFe1());
  }

  // Runs `f` on the components built, in the order NF-e, CT-e, NFC-e, MDF-e (certificate, proxy,
  // time-out, services INI and the like are set on all alike).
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
  template <class T>
  static T& Exigir(const std::unique_ptr<T>& c, TFamiliaStatus f) {
    if (!c) FaltaComponente(f);
    return *c;
  }
  [[noreturn]] static void FaltaComponente(TFamiliaStatus f);

  std::unique_ptr<TZeltNFe> FNFe;
  std::unique_ptr<TZeltNFe> FNFCe;
  std::unique_ptr<TZeltCTe> FCTe;
  std::unique_ptr<TZeltMDFe> FMDFe;
};

}  // namespace quorel
