#pragma once
// Certificate settings. Every change is pushed into the component's facade; the password is held
// only scrambled.

#include <memory>
#include <string>
#include <string_view>

#include "security/InteracaoCertificado.h"
#include "security/SenhaEmbaralhada.h"

namespace quorel {

class TConfiguracoes;

class TCertificadosConf {
 public:
  explicit TCertificadosConf(TConfiguracoes& AConfiguracoes);
  virtual ~TCertificadosConf() = default;
  TCertificadosConf(const TCertificadosConf&) = delete;
  TCertificadosConf& operator=(const TCertificadosConf&) = delete;

  // VerificarValidade is not copied.
  virtual void Assign(const TCertificadosConf& DeCertificadosConf);

  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& v);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // Stored without blanks, in upper case, trimmed.
  void SetNumeroSerie(const std::string& v);
  TTextoSecreto Senha() const { return FSenha.Clara(); }
  void SetSenha(std::string_view v);
  // Who asks the person for the password or PIN and picks a certificate (a front end's dialogs, a
  // test's script); null: nobody is asked.
  const std::shared_ptr<TInteracaoCertificado>& Interacao() const { return FInteracao; }
  void SetInteracao(std::shared_ptr<TInteracaoCertificado> v);
  bool VerificarValidade() const { return FVerificarValidade; }
  void SetVerificarValidade(bool v) { FVerificarValidade = v; }

 protected:
  TConfiguracoes& FConfiguracoes;

 private:
  std::string FDadosPFX;
  TSenhaEmbaralhada FSenha;  // scrambled password and its key FK
  std::string FNumeroSerie;
  std::string FArquivoPFX;
  std::shared_ptr<TInteracaoCertificado> FInteracao;
  bool FVerificarValidade = true;
};

}  // namespace quorel
