/*
 * Loads one certificate for the facade FpDFeSSL and keeps it in FCertificado with its serial in
 * FNumCertCarregado. It comes either by serial number from the personal store described by
 * FOpcoesArmazem, or from the ArquivoPFX file with the configured password. The Cert accessors
 * call GarantirCertificadoCarregado, so the first question loads. The CNPJ is copied at load,
 * while razão social and certificadora are derived from the subject and issuer on first request
 * and cached. MaterialTLS unlocks the key once per load, asking the facade's interaction for a
 * password when none is configured, and LiberarCertificado drops the key, the certificate and the
 * cached texts together.
 */
#include "security/TDFeCapicom.h"

#include "security/PKCS12Compartilhado.h"
#include "security/TArquivoPKCS12.h"
#include "security/TCertificadosComPIN.h"
#include "security/TDFeSSL.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

// The serial and the underlying error are joined by CR LF into one message.
std::string ErroChave(const std::string& numeroSerie, const std::string& causa) {
  return "Erro ao ler Chave do certificado: " + numeroSerie + "\r\n" + causa;
}

}  // namespace

TDFeCapicom::TDFeCapicom(TDFeSSL& ADFeSSL)
    : TDFeSSLClass(ADFeSSL), FOpcoesArmazem(TOpcoesArmazem::DoAmbiente()) {}

TDFeCapicom::~TDFeCapicom() {
  LiberarCertificado();
  FpCertificadoLido = false;
}

void TDFeCapicom::SetOpcoesArmazem(TOpcoesArmazem v) {
  FOpcoesArmazem = std::move(v);
}

void TDFeCapicom::GarantirCertificadoCarregado() {
  // Keys on the recorded serial, not FpCertificadoLido: after a load that raised before recording
  // a serial, the next accessor tries again.
  if (FNumCertCarregado.empty()) CarregarCertificado();
}

std::unique_ptr<TCertificadoCarregado> TDFeCapicom::CarregarDaFonte() {
  const std::string& numeroSerie = FpDFeSSL.NumeroSerie();
  // A serial number takes precedence over ArquivoPFX; DadosPFX alone is refused with an error.
  if (!numeroSerie.empty()) return TArmazemCertificados(FOpcoesArmazem).Localizar(numeroSerie);

  const std::string& arquivo = FpDFeSSL.ArquivoPFX();
  if (arquivo.empty()) {
    if (FpDFeSSL.DadosPFX().empty())
      throw EZeltDFeException("Número de Série do Certificado Digital não especificado !");
    throw EZeltDFeException(
        "TDFeCapicom não suporta carga de Certificado por DadosPFX.\r\n"
        "Utilize \"NumeroSerie\" ou \"ArquivoPFX\"");
  }
  const TTextoSecreto senha = FpDFeSSL.Senha();
  return std::make_unique<TCertificadoPFX>(
      AbrirPKCS12Compartilhado(LerArquivoBinario(arquivo), senha.Texto(), arquivo));
}

void TDFeCapicom::CarregarCertificado() {
  // Skips reloading only when loading by serial and the held certificate matches it; a certificate
  // from ArquivoPFX is opened again on each call.
  if (FCertificado && !FpDFeSSL.NumeroSerie().empty() &&
      MesmoNumeroSerie(FNumCertCarregado, FpDFeSSL.NumeroSerie())) {
    FpCertificadoLido = true;
    return;
  }
  // Whatever was held goes first: a load that fails before the serial is recorded leaves nothing.
  DescarregarCertificado();
  FCertificado = CarregarDaFonte();
  if (!FCertificado) throw EZeltDFeException(kMsgCertificadoNaoEncontrado);
  FNumCertCarregado = FCertificado->Fatos().NumeroSerie;
  // The CNPJ does not depend on the token's PIN, so it is read before the PIN is handed over.
  FCNPJ = FCertificado->Fatos().CNPJ;
  InformarPINDoToken();
  FpCertificadoLido = true;
}

void TDFeCapicom::InformarPINDoToken() {
  // Only A3 tokens with a non-empty configured password get the PIN here; otherwise the PIN is
  // handed over later by MaterialTLS after any prompt.
  if (!FCertificado || FCertificado->Tipo() != TSSLTipoCertificado::tpcA3) return;
  const TTextoSecreto senha = FpDFeSSL.Senha();
  if (senha.Vazio()) return;
  try {
    FCertificado->InformarPIN(senha.Texto());
  } catch (const std::exception& e) {
    throw EZeltDFeException(ErroChave(FNumCertCarregado, e.what()));
  }
}

void TDFeCapicom::LiberarCertificado() noexcept {
  // The unlocked key is released before the certificate it was taken from; the cached texts are
  // cleared so the next certificate derives its own.
  FMaterialTLS.reset();
  FCertificado.reset();
  FNumCertCarregado.clear();
  FCNPJ.clear();
  FRazaoSocial.clear();
  FCertificadora.clear();
}

void TDFeCapicom::DescarregarCertificado() {
  LiberarCertificado();
  FpCertificadoLido = false;
}

TDataHora TDFeCapicom::CertDataVenc() {
  GarantirCertificadoCarregado();
  return FCertificado ? FCertificado->Fatos().DataVenc : TDataHora();
}

TDataHora TDFeCapicom::CertDataInicio() {
  GarantirCertificadoCarregado();
  return FCertificado ? FCertificado->Fatos().DataInicio : TDataHora();
}

std::string TDFeCapicom::CertNumeroSerie() {
  GarantirCertificadoCarregado();
  return FCertificado ? FCertificado->Fatos().NumeroSerie : std::string();
}

std::string TDFeCapicom::CertSubjectName() {
  GarantirCertificadoCarregado();
  return FCertificado ? FCertificado->Fatos().SubjectName : std::string();
}

std::string TDFeCapicom::CertIssuerName() {
  GarantirCertificadoCarregado();
  return FCertificado ? FCertificado->Fatos().IssuerName : std::string();
}

std::string TDFeCapicom::CertRazaoSocial() {
  GarantirCertificadoCarregado();
  // Cached only once non-empty, so a subject with no extractable name is parsed again on every
  // call.
  if (FRazaoSocial.empty() && FCertificado)
    FRazaoSocial = ExtrairRazaoSocialDoSubject(FCertificado->Fatos().SubjectName);
  return FRazaoSocial;
}

std::string TDFeCapicom::CertCertificadora() {
  GarantirCertificadoCarregado();
  if (FCertificadora.empty() && FCertificado)
    FCertificadora = ExtrairCertificadoraDoIssuer(FCertificado->Fatos().IssuerName);
  return FCertificadora;
}

std::string TDFeCapicom::CertCNPJ() {
  GarantirCertificadoCarregado();
  return FCNPJ;
}

TSSLTipoCertificado TDFeCapicom::CertTipo() {
  return FCertificado ? FCertificado->Tipo() : TSSLTipoCertificado::tpcA1;
}

std::string TDFeCapicom::SelecionarCertificado() {
  TInteracaoCertificado* interacao = FpDFeSSL.Interacao().get();
  if (!interacao) return TDFeSSLClass::SelecionarCertificado();
  TArmazemCertificados armazem(FOpcoesArmazem);
  const std::string escolhido = interacao->SelecionarCertificado(armazem);
  if (escolhido.empty()) return {};  // cancelled: the held certificate stays as it was
  // Setting the serial on the facade makes the load below go through the store even when
  // ArquivoPFX is set.
  FpDFeSSL.SetNumeroSerie(escolhido);
  CarregarCertificado();
  return CertNumeroSerie();
}

// A token needs its PIN until CertificadosComPIN records its serial; other certificates answer
// through PrecisaSenha.
bool ChavePedeSenha(const TCertificadoCarregado& Certificado) {
  if (Certificado.Tipo() == TSSLTipoCertificado::tpcA3)
    return !CertificadosComPIN().Contem(Certificado.Fatos().NumeroSerie);
  return Certificado.PrecisaSenha();
}

TTextoSecreto TDFeCapicom::SenhaParaChave() {
  TTextoSecreto senha = FpDFeSSL.Senha();
  TInteracaoCertificado* interacao = FpDFeSSL.Interacao().get();
  // A configured password always wins, and without an interaction the empty password is returned
  // as is, so no one is prompted.
  if (!senha.Vazio() || !interacao) return senha;
  // Expects a held certificate; MaterialTLS checks FCertificado before calling this.
  if (!ChavePedeSenha(*FCertificado)) return senha;
  std::optional<TTextoSecreto> dada = interacao->PedirSenha(ItemDoCertificado(*FCertificado, {}));
  if (!dada) throw EZeltDFeException(kMsgSenhaNaoInformada);
  return std::move(*dada);
}

const TMaterialTLS* TDFeCapicom::MaterialTLS() {
  GarantirCertificadoCarregado();
  if (!FCertificado) return nullptr;
  // The key is unlocked once per load; only LiberarCertificado drops this cache.
  if (FMaterialTLS) return FMaterialTLS.get();
  const TTextoSecreto senha = SenhaParaChave();
  // Token errors are wrapped with the serial; a PFX's own error passes through unchanged.
  if (FCertificado->Tipo() == TSSLTipoCertificado::tpcA3) {
    try {
      // Once per process and serial; a PIN the token refused is never handed to it again.
      if (!senha.Vazio()) FCertificado->InformarPIN(senha.Texto());
      FMaterialTLS = FCertificado->MaterialTLS(senha.Texto());
    } catch (const std::exception& e) {
      throw EZeltDFeException(ErroChave(FNumCertCarregado, e.what()));
    }
  } else {
    FMaterialTLS = FCertificado->MaterialTLS(senha.Texto());  // keeps its wrong-password message
  }
  return FMaterialTLS.get();
}

}  // namespace quorel
