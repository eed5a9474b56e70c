#pragma once
// A back end for tests: counts loads and unloads and answers what the test sets.

#include <string>

#include "security/TDFeSSL.h"
#include "security/TDFeSSLClass.h"

namespace quorel::teste {

struct TContagemBackEnd {
  int carregamentos = 0;
  int descarregamentos = 0;
  bool destruido = false;
};

class TBackEndTeste : public TDFeSSLClass {
 public:
  TBackEndTeste(TDFeSSL& dono, TContagemBackEnd& contagem) : TDFeSSLClass(dono), FContagem(contagem) {}
  ~TBackEndTeste() override { FContagem.destruido = true; }

  void CarregarCertificado() override {
    ++FContagem.carregamentos;
    FpCertificadoLido = true;
  }
  void DescarregarCertificado() override {
    ++FContagem.descarregamentos;
    FpCertificadoLido = false;
  }
  std::string CertCNPJ() override { return FCNPJ; }
  std::string SelecionarCertificado() override { return FSelecionado; }
  std::string CalcHash(std::string_view, TSSLDgst, bool) override { return FHash; }

  std::string FCNPJ;
  std::string FSelecionado;
  std::string FHash;

 private:
  TContagemBackEnd& FContagem;
};

// Installs a test back end in the facade and returns it.
inline TBackEndTeste& InstalarBackEndTeste(TDFeSSL& ssl, TContagemBackEnd& contagem) {
  auto backEnd = std::make_unique<TBackEndTeste>(ssl, contagem);
  TBackEndTeste& ref = *backEnd;
  ssl.SetSSLClass(std::move(backEnd));
  return ref;
}

}  // namespace quorel::teste
