/*
 * Holds the certificate settings and pushes each change into the owner's SSL facade: the serial is
 * normalised first, and the password is passed on only when FSenha.Definir reports a change.
 */
#include "dfe/TCertificadosConf.h"

#include "dfe/EspelhoSSL.h"
#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltDFe.h"

namespace quorel {

TCertificadosConf::TCertificadosConf(TConfiguracoes& AConfiguracoes) : FConfiguracoes(AConfiguracoes) {}

void TCertificadosConf::Assign(const TCertificadosConf& DeCertificadosConf) {
  // DadosPFX is pushed before ArquivoPFX, so the facade receives them in that order.
  SetDadosPFX(DeCertificadosConf.DadosPFX());
  SetSenha(DeCertificadosConf.Senha().Texto());
  SetNumeroSerie(DeCertificadosConf.NumeroSerie());
  SetArquivoPFX(DeCertificadosConf.ArquivoPFX());
  SetInteracao(DeCertificadosConf.Interacao());
}

void TCertificadosConf::SetArquivoPFX(const std::string& v) {
  AtualizarComFachada(FArquivoPFX, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetArquivoPFX);
}

void TCertificadosConf::SetDadosPFX(const std::string& v) {
  AtualizarComFachada(FDadosPFX, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetDadosPFX);
}

void TCertificadosConf::SetNumeroSerie(const std::string& v) {
  // The raw input is compared, so an unnormalised spelling of the stored serial is normalised and
  // pushed again.
  if (v == FNumeroSerie) return;
  FNumeroSerie = NormalizarNumeroSerie(v);
  FConfiguracoes.Owner().SSL().SetNumeroSerie(FNumeroSerie);
}

void TCertificadosConf::SetSenha(std::string_view v) {
  if (FSenha.Definir(v)) FConfiguracoes.Owner().SSL().SetSenha(v);
}

void TCertificadosConf::SetInteracao(std::shared_ptr<TInteracaoCertificado> v) {
  AtualizarComFachada(FInteracao, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetInteracao);
}

}  // namespace quorel
