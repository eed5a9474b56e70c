#pragma once
// Common part of every family's status request documents: the writer, the asked environment,
// UF and layout version, and the pieces every layout shares.

#include <string>
#include <string_view>

#include "xml/Codigos.h"
#include "xml/TGerador.h"

namespace quorel {

// National fiscal-document namespace base; each family appends its own ("/nfe", "/cte", ...).
inline constexpr std::string_view kNameSpaceBase = "http://www.portalfiscal.inf.br";

class TConsStatServDFe {
 public:
  virtual ~TConsStatServDFe() = default;

  TGerador& Gerador() { return FGerador; }
  const TGerador& Gerador() const { return FGerador; }
  TdoxTipoAmbiente tpAmb() const { return FtpAmb; }
  void SettpAmb(TdoxTipoAmbiente v) { FtpAmb = v; }
  int cUF() const { return FcUF; }
  void SetcUF(int v) { FcUF = v; }
  // Layout version written into the versao attribute, such as "4.00".
  const std::string& Versao() const { return FVersao; }
  void SetVersao(std::string v) { FVersao = std::move(v); }

  // Writes the request into Gerador().ArquivoFormatoXML(); True when the writer raised no alert
  // (the alerts are in Gerador().ListaDeAlertas()).
  virtual bool GerarXML() = 0;
  // Local date and time as YYYYMMDDhhnnss + "-ped-sta.xml".
  std::string ObterNomeArquivo() const;

 protected:
  TConsStatServDFe() = default;

  // Starts a new document: clears the text and the alerts of a previous run, opens the root.
  void AbrirRaiz(std::string_view raiz, std::string_view familia);
  void wtpAmb(std::string_view id);
  void wcUF(std::string_view id);
  void wxServ(std::string_view id);
  bool FecharRaiz(std::string_view raiz);

 private:
  TGerador FGerador;
  TdoxTipoAmbiente FtpAmb = TdoxTipoAmbiente::taProducao;
  int FcUF = 0;
  std::string FVersao;
};

}  // namespace quorel
