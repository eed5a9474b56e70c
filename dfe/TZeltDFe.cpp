#include "dfe/TZeltDFe.h"

#include <filesystem>

#include "dfe/ArquivoAtomico.h"
#include "dfe/TConfiguracoes.h"
#include "security/SenhaEmbaralhada.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {
constexpr std::string_view kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
}

TZeltDFe::TZeltDFe() {
  Construir();
}

TZeltDFe::~TZeltDFe() = default;

void TZeltDFe::Construir() {
  FPConfiguracoes = CriarConfiguracoes();
  FSSL = std::make_unique<TDFeSSL>();
  FListaDeSchemas.clear();

  // The facade mirrors the configuration from here on; SSLLib last, as it installs the back end.
  TConfiguracoes& conf = *FPConfiguracoes;
  FSSL->SetArquivoPFX(conf.Certificados().ArquivoPFX());
  FSSL->SetDadosPFX(conf.Certificados().DadosPFX());
  FSSL->SetNameSpaceURI(GetNameSpaceURI());
  FSSL->SetNumeroSerie(conf.Certificados().NumeroSerie());
  {
    const TTextoSecreto senha(conf.Certificados().Senha());
    FSSL->SetSenha(senha.Texto());
  }
  FSSL->SetProxyHost(conf.WebServices().ProxyHost());
  FSSL->SetProxyPass(conf.WebServices().ProxyPass());
  FSSL->SetProxyPort(conf.WebServices().ProxyPort());
  FSSL->SetProxyUser(conf.WebServices().ProxyUser());
  FSSL->SetTimeOut(conf.WebServices().TimeOut());
  FSSL->SetSSLLib(conf.Geral().SSLLib());

  FOnGerarLog = nullptr;
  FOnTransmitError = nullptr;

  FPIniParams = std::make_unique<TMemIni>(conf.Arquivos().IniServicos());
  FPIniParamsCarregado = false;
}

std::string TZeltDFe::LerAbout() const {
  return "ZeltDFe Ver: " QUOREL_VERSAO;
}

std::unique_ptr<TConfiguracoes> TZeltDFe::CriarConfiguracoes() {
  return std::make_unique<TConfiguracoes>(this);
}

std::string TZeltDFe::GetNomeModeloDFe() const {
  return {};
}

std::string TZeltDFe::GetNameSpaceURI() const {
  return {};
}

void TZeltDFe::FazerLog(const std::string& Msg, bool& Tratado) {
  Tratado = false;
  if (!Msg.empty() && FOnGerarLog) FOnGerarLog(Msg, Tratado);
}

void TZeltDFe::GerarException(const std::string& Msg, const std::exception* E) {
  std::string texto = Msg;
  if (E) texto += "\r\n" + std::string(E->what());
  bool tratado = false;
  FazerLog("ERRO: " + texto, tratado);
  if (!tratado) throw EZeltDFeException(texto);
}

bool TZeltDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML,
                      const std::string& aPath, bool ConteudoEhUTF8) {
  try {
    const std::filesystem::path caminho(NomeArquivo);
    const std::string nome = caminho.filename().string();
    if (nome.empty()) throw EZeltDFeException("Nome de arquivo não informado");

    std::string pasta = caminho.parent_path().string();
    if (pasta.empty()) pasta = aPath;
    if (pasta.empty()) pasta = FPConfiguracoes->Arquivos().PathSalvar();
    pasta = ComBarraFinal(pasta);

    std::string conteudo = SubstituirTodos(ConteudoXML, "<-><->", "");
    // Texts are UTF-8 here whether or not the caller says so: both cases take the same bytes.
    (void)ConteudoEhUTF8;
    if (!XmlDeclaraUTF8(conteudo)) conteudo.insert(0, kDeclaracaoUTF8);

    std::error_code ignorado;  // a folder that cannot be made fails at the write below
    if (!pasta.empty()) std::filesystem::create_directories(pasta, ignorado);
    GravarArquivoAtomico(pasta + nome, conteudo);
    return true;
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

}  // namespace quorel
