#pragma once
// The user's personal certificate store: a folder of PKCS#12 files (A1), then the certificates of
// PKCS#11 tokens (A3). Listing needs no password and no PIN.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "security/TCertificadoCarregado.h"
#include "security/TiposSSL.h"
#include "xml/DataHora.h"

namespace quorel {

struct TOpcoesArmazem {
  // Folder of imported PFX files, each beside its public certificate (.crt, PEM).
  std::string PastaPKCS12;
  // PKCS#11 module reaching the tokens; empty: no tokens.
  std::string ModuloPKCS11;
  // The module was chosen (setting or QUOREL_PKCS11_MODULE): failing to load it or to list its
  // readers is an error. The default module missing or unusable only means there are no tokens.
  bool ModuloEscolhido = false;

  // $XDG_DATA_HOME/quorel/certificados/ (default ~/.local/share/quorel/certificados/) and the module
  // named by QUOREL_PKCS11_MODULE (set but empty: no tokens), default the p11-kit proxy.
  static TOpcoesArmazem DoAmbiente();
};

// One certificate of the store, as the picker and the command line show it.
struct TItemArmazem {
  std::string NumeroSerie;
  std::string SubjectName;
  std::string IssuerName;
  std::string RazaoSocial;  // holder
  std::string CNPJ;
  std::string Certificadora;  // issuing authority
  TDataHora DataInicio;       // not valid before it
  TDataHora DataVenc;
  TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcA1;
  std::string Origem;  // the PFX file, or "pkcs11:token=<label>"
};

class TArmazemCertificados {
 public:
  explicit TArmazemCertificados(TOpcoesArmazem opcoes = TOpcoesArmazem::DoAmbiente());

  const TOpcoesArmazem& Opcoes() const { return FOpcoes; }

  // Every certificate: the folder's (file-name order), then the tokens'.
  std::vector<TItemArmazem> Listar() const;

  // The certificate with this serial number (see MesmoNumeroSerie), searched in the folder first and
  // only then on the tokens; null when absent.
  std::unique_ptr<TCertificadoCarregado> Localizar(std::string_view numeroSerie) const;

  // Copies a PFX file into the folder as <serial>.pfx, beside its public certificate <serial>.crt,
  // after checking that the password opens it. The password is not kept. Replaces an earlier import
  // of the same certificate.
  TItemArmazem ImportarPFX(const std::string& arquivo, std::string_view senha) const;

 private:
  std::vector<std::unique_ptr<TCertificadoCarregado>> CertificadosDaPasta() const;
  std::vector<std::unique_ptr<TCertificadoCarregado>> CertificadosDosTokens() const;

  TOpcoesArmazem FOpcoes;
};

// The store's view of a held certificate.
TItemArmazem ItemDoCertificado(const TCertificadoCarregado& cert, std::string origem);

}  // namespace quorel
