#include "verificacao/TComponentesVerificacao.h"

#include <stdexcept>
#include <system_error>

namespace quorel {

namespace {

// The designed settings every component shares.
void ConfigurarComum(TZeltDFe& c) {
  TConfiguracoes& cfg = c.Configuracoes();
  cfg.Geral().SetSSLLib(TSSLLib::libCapicomSoap);
  cfg.Geral().SetFormatoAlerta(TComponentesVerificacao::kFormatoAlerta);
  cfg.WebServices().SetUF("MA");
  cfg.WebServices().SetAmbiente(TdoxTipoAmbiente::taProducao);
  cfg.WebServices().SetAguardarConsultaRet(0);
  cfg.WebServices().SetQuebradeLinha("|");
}

std::string Pasta(const std::filesystem::path& base, const char* sub) {
  return (base / sub).string();
}

template <class TArquivos, class FDocumento>
void Apontar(TArquivos& a, TDownloadConf& download, FDocumento documento, const std::string& logs,
             const std::string& schemas) {
  download.SetPathDownload(logs);
  a.SetPathSalvar(logs);
  documento(logs);
  a.SetPathEvento(logs);
  a.SetPathSchemas(schemas);
}

}  // namespace

TAjustesComponentes TAjustesComponentes::Copia() const {
  return {Certificado.Copia(), PastaLogs,    PastaSchemas,       Ambiente,    TempoLimiteMs,    ProxyHost,
          ProxyPorta,          ProxyUsuario, ProxySenha.Copia(), IniServicos, VerificarServidor};
}

TComponentesVerificacao::TComponentesVerificacao(TConjuntoFamilias Familias) {
  if (Familias.Vazio()) Familias.Incluir(TFamiliaStatus::fsNFe);
  if (Familias.Contem(TFamiliaStatus::fsNFe)) FNFe = std::make_unique<TZeltNFe>();
  if (Familias.Contem(TFamiliaStatus::fsNFCe)) FNFCe = std::make_unique<TZeltNFe>();
  if (Familias.Contem(TFamiliaStatus::fsCTe)) FCTe = std::make_unique<TZeltCTe>();
  if (Familias.Contem(TFamiliaStatus::fsMDFe)) FMDFe = std::make_unique<TZeltMDFe>();
  ParaCada(ConfigurarComum);
  if (FNFe) FNFe->Configuracoes().Geral().SetVersaoDF(TdoxVersaoDF::ve400);
  if (FNFCe) {
    FNFCe->Configuracoes().Geral().SetModeloDF(TdoxModeloDF::moNFCe);
    FNFCe->Configuracoes().Geral().SetVersaoDF(TdoxVersaoDF::ve400);
  }
  if (FCTe) FCTe->Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve400);
  if (FMDFe) {
    FMDFe->Configuracoes().Geral().SetVersaoDF(TVersaoMDFe::ve300);
    FMDFe->Configuracoes().Geral().SetRetirarAcentos(false);
  }
}

TComponentesVerificacao::~TComponentesVerificacao() = default;

void TComponentesVerificacao::FaltaComponente(TFamiliaStatus f) {
  throw std::logic_error("Componente da família " + std::string(NomeFamilia(f)) + " não foi criado");
}

TZeltDFe& TComponentesVerificacao::Componente(TFamiliaStatus f) {
  return Visitar(f, [](TZeltDFe& c) -> TZeltDFe& { return c; });
}

bool TComponentesVerificacao::Tem(TFamiliaStatus f) const {
  switch (f) {
    case TFamiliaStatus::fsNFe:
      return FNFe != nullptr;
    case TFamiliaStatus::fsCTe:
      return FCTe != nullptr;
    case TFamiliaStatus::fsNFCe:
      return FNFCe != nullptr;
    case TFamiliaStatus::fsMDFe:
      break;
  }
  return FMDFe != nullptr;
}

TZeltDFe& TComponentesVerificacao::Principal() {
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    if (Tem(f)) return Componente(f);
  }
  FaltaComponente(TFamiliaStatus::fsNFe);  // the constructor always builds one
}

void TComponentesVerificacao::ParaCada(const std::function<void(TZeltDFe&)>& f) {
  for (TFamiliaStatus fam : kFamiliasEmOrdem) {
    if (Tem(fam)) f(Componente(fam));
  }
}

void TComponentesVerificacao::DefinirPastas(const std::filesystem::path& PastaLogs,
                                            const std::filesystem::path& PastaSchemas) {
  // Download, save, document and event paths, then schemas; NF-e, CT-e, NFC-e, MDF-e.
  if (FNFe) {
    TArquivosConfNFe& a = FNFe->Configuracoes().Arquivos();
    Apontar(
        a, a.DownloadNFe(), [&a](const std::string& p) { a.SetPathNFe(p); }, Pasta(PastaLogs, "NFe"),
        Pasta(PastaSchemas, "NFe/"));
  }
  if (FCTe) {
    TArquivosConfCTe& a = FCTe->Configuracoes().Arquivos();
    Apontar(
        a, a.DownloadCTe(), [&a](const std::string& p) { a.SetPathCTe(p); }, Pasta(PastaLogs, "CTe"),
        Pasta(PastaSchemas, "CTe/"));
  }
  if (FNFCe) {
    TArquivosConfNFe& a = FNFCe->Configuracoes().Arquivos();
    Apontar(
        a, a.DownloadNFe(), [&a](const std::string& p) { a.SetPathNFe(p); }, Pasta(PastaLogs, "NFCe"),
        Pasta(PastaSchemas, "NFe/"));
  }
  if (FMDFe) {
    TArquivosConfMDFe& a = FMDFe->Configuracoes().Arquivos();
    Apontar(
        a, a.DownloadMDFe(), [&a](const std::string& p) { a.SetPathMDFe(p); }, Pasta(PastaLogs, "MDFe"),
        Pasta(PastaSchemas, "MDFe/"));
  }
}

void TComponentesVerificacao::Ajustar(const TAjustesComponentes& a) {
  ParaCada([&](TZeltDFe& z) {
    TConfiguracoes& cfg = z.Configuracoes();
    TCertificadosConf& cert = cfg.Certificados();
    cert.SetNumeroSerie(a.Certificado.NumeroSerie);
    cert.SetArquivoPFX(a.Certificado.ArquivoPFX);
    cert.SetSenha(a.Certificado.Senha.Texto());
    if (a.TempoLimiteMs > 0) cfg.WebServices().SetTimeOut(a.TempoLimiteMs);
    cfg.WebServices().SetProxyHost(a.ProxyHost);
    cfg.WebServices().SetProxyPort(a.ProxyPorta);
    cfg.WebServices().SetProxyUser(a.ProxyUsuario);
    std::string proxySenha(a.ProxySenha.Texto());  // the framework's property is plain text
    cfg.WebServices().SetProxyPass(proxySenha);
    ApagarSegredo(proxySenha);
    cfg.WebServices().SetAmbiente(a.Ambiente);
    z.SSL().SetVerificarServidor(a.VerificarServidor);
    if (!a.IniServicos.empty()) {
      cfg.Arquivos().SetIniServicos(a.IniServicos);
      cfg.WebServices().LerParams();
    }
  });
  DefinirPastas(a.PastaLogs, a.PastaSchemas);
  CriarPastasDeLogs(a.PastaLogs);
}

void TComponentesVerificacao::CriarPastasDeLogs(const std::filesystem::path& PastaLogs) {
  for (const char* sub : {"NFe", "NFCe", "CTe", "MDFe"}) {
    std::error_code e;
    std::filesystem::create_directories(PastaLogs / sub, e);
  }
}

}  // namespace quorel
