/*
 * Writes the status request document through FGerador. AbrirRaiz resets the generator and opens
 * the root with its namespace and version. The w* methods then add tpAmb, cUF and xServ.
 * FecharRaiz closes the root and reports whether any alert was raised. ObterNomeArquivo names the
 * saved request after the current time.
 */
#include "status/TConsStatServDFe.h"

#include "xml/DataHora.h"
#include "xml/Texto.h"

namespace quorel {

std::string TConsStatServDFe::ObterNomeArquivo() const {
  const TDataHora t = TDataHora::Agora();
  // The fields are zero-padded to 4, 2, 2, 2, 2 and 2 digits, giving a 14-digit stamp before
  // "-ped-sta.xml".
  return NumeroComZeros(t.Ano(), 4) + NumeroComZeros(t.Mes(), 2) + NumeroComZeros(t.Dia(), 2) +
         NumeroComZeros(t.Hora(), 2) + NumeroComZeros(t.Minuto(), 2) + NumeroComZeros(t.Segundo(), 2) +
         "-ped-sta.xml";
}

void TConsStatServDFe::AbrirRaiz(std::string_view raiz, std::string_view familia) {
  FGerador.SetArquivoFormatoXML({});
  // Alerts are cleared so that FecharRaiz judges only this document.
  FGerador.ListaDeAlertas().clear();
  // The namespace is kNameSpaceBase, "/" and the family, and versao is FVersao.
  FGerador.wGrupo(std::string(raiz) + " xmlns=\"" + std::string(kNameSpaceBase) + "/" + std::string(familia) +
                      "\" versao=\"" + FVersao + "\"",
                  "", true);
}

void TConsStatServDFe::wtpAmb(std::string_view id) {
  FGerador.wCampo(TdoxTipoCampo::tcStr, id, "tpAmb", 1, 1, 1, AmbienteParaTexto(FtpAmb),
                  "Identificação do Ambiente");
}

void TConsStatServDFe::wcUF(std::string_view id) {
  FGerador.wCampo(TdoxTipoCampo::tcInt, id, "cUF", 2, 2, 1, FcUF, "Código do UF (Unidade da Federação)");
}

void TConsStatServDFe::wxServ(std::string_view id) {
  // The value is always the six characters "STATUS".
  FGerador.wCampo(TdoxTipoCampo::tcStr, id, "xServ", 6, 6, 1, "STATUS", "Descrição do serviço");
}

bool TConsStatServDFe::FecharRaiz(std::string_view raiz) {
  FGerador.wGrupo("/" + std::string(raiz), "", true);
  // True only when no written field raised an alert.
  return FGerador.ListaDeAlertas().empty();
}

}  // namespace quorel
