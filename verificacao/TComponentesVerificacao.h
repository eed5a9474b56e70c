#pragma once
// The fiscal-document components a verification asks, one per family (verificacao/Familias.h), with
// the settings they are designed with: production, the CAPICOM-with-SOAP back end, no wait before
// receipts, "|" as line break in messages, the alert format, and each family's layout. Each component
// has its own configuration, facade and call objects, so calls of different families may run on
// different threads; one component must not run two calls at once. Only the components of the
// families asked for are built (NF-e's when none is asked: the certificate is read through one);
// they share the decoded certificate and the parsed address table.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "dfe/TZeltDFe.h"
#include "verificacao/TAjustesComponentes.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel {

class TZeltNFe;

class TComponentesVerificacao {
 public:
  // The components of Familias (the default ones unless said).
  explicit TComponentesVerificacao(TConjuntoFamilias Familias = TConjuntoFamilias{});
  ~TComponentesVerificacao();
  TComponentesVerificacao(const TComponentesVerificacao&) = delete;
  TComponentesVerificacao& operator=(const TComponentesVerificacao&) = delete;

  // The component that calls the status service of a family. Raises std::logic_error for a family
  // that was not built (see Tem).
  TZeltDFe& Componente(TFamiliaStatus f);
  // The NF-e component, whose facade picks the certificate in the window. Raises as Componente.
  TZeltNFe& ZeltNFe1();
  // Whether the family's component was built.
  bool Tem(TFamiliaStatus f) const { return FComponentes[Indice(f)] != nullptr; }
  // The first component built in chain order: the one whose facade answers for the certificate when
  // the caller has no family in mind.
  TZeltDFe& Principal();

  // Runs `f` on the components built, in chain order (certificate, proxy, time-out, services INI and
  // the like are set on all alike).
  void ParaCada(const std::function<void(TZeltDFe&)>& f);

  // Points every component's save, document, event and download paths into its family's folder under
  // PastaLogs ("NFe", "CTe", ...) and its schema path into its folder under PastaSchemas.
  void DefinirPastas(const std::filesystem::path& PastaLogs, const std::filesystem::path& PastaSchemas);

  // Sets the certificate (and who is asked for its password), time-out, proxy, services INI and
  // environment on every component, points their folders (DefinirPastas) and creates the log
  // folders. Raises what reading the services INI raises.
  void Ajustar(const TAjustesComponentes& a);

  // Creates PastaLogs' folder of every default family and of those in Mais, with any missing parent; a
  // family asked only on request gets its folder when it is asked. Failures are left for the first
  // save to report.
  static void CriarPastasDeLogs(const std::filesystem::path& PastaLogs,
                                TConjuntoFamilias Mais = TConjuntoFamilias::Nenhuma());

 private:
  std::array<std::unique_ptr<TZeltDFe>, kNumFamilias> FComponentes;
};

}  // namespace quorel
