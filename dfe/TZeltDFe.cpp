#include "dfe/TZeltDFe.h"

#include <filesystem>

#include "dfe/ArquivoNovo.h"
#include "dfe/TConfiguracoes.h"
#include "xml/ArquivoAtomico.h"
#include "xml/Excecoes.h"
#include "xml/PastaPrivada.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

constexpr std::string_view kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Enough for every call of a busy second; beyond it something else is wrong with the folder.
constexpr int kMaximoDeNomes = 100000;

// The text as an XML file holds it: writer markers out, the UTF-8 declaration in front.
std::string TextoXmlParaGravar(const std::string& ConteudoXML) {
  std::string conteudo = SubstituirTodos(ConteudoXML, "<-><->", "");
  if (!XmlDeclaraUTF8(conteudo)) conteudo.insert(0, kDeclaracaoUTF8);
  return conteudo;
}

// The folder, with its final slash, made when missing (a folder that cannot be made fails at the
// write that follows).
std::string PrepararPasta(std::string pasta) {
  pasta = ComBarraFinal(pasta);
  if (!pasta.empty()) CriarPastaPrivada(pasta);
  return pasta;
}

}  // namespace

TZeltDFe::TZeltDFe(TConstrucaoAdiada) {}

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
  FSSL->SetSenha(conf.Certificados().Senha().Texto());
  FSSL->SetProxyHost(conf.WebServices().ProxyHost());
  FSSL->SetProxyPass(conf.WebServices().ProxyPass());
  FSSL->SetProxyPort(conf.WebServices().ProxyPort());
  FSSL->SetProxyUser(conf.WebServices().ProxyUser());
  FSSL->SetTimeOut(conf.WebServices().TimeOut());
  FSSL->SetSSLLib(conf.Geral().SSLLib());

  FOnGerarLog = nullptr;
  FOnTransmitError = nullptr;

  FPIniParams = std::make_shared<const TMemIni>(conf.Arquivos().IniServicos());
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
  // The transport's facts travel on with the message, so the diagnosis reads them, not the text.
  if (!tratado) throw EZeltDFeException(texto, DetalhesDaExcecao(E));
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
    // Texts are UTF-8 here whether or not the caller says so: both cases take the same bytes.
    (void)ConteudoEhUTF8;
    const std::string conteudo = TextoXmlParaGravar(ConteudoXML);
    GravarArquivoAtomico(PrepararPasta(pasta) + nome, conteudo);
    return true;
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

int TZeltDFe::GravarNovo(const std::function<std::string(int)>& Nome, const std::string& Conteudo, bool Xml) {
  try {
    const std::string pasta = PrepararPasta(FPConfiguracoes->Arquivos().PathSalvar());
    const std::string conteudo = Xml ? TextoXmlParaGravar(Conteudo) : Conteudo;
    for (int n = 1; n <= kMaximoDeNomes; ++n)
      if (CriarArquivoNovo(pasta + Nome(n), conteudo)) return n;
    throw EZeltDFeException("Nenhum nome livre para " + pasta + Nome(1));
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
    return 0;
  }
}

}  // namespace quorel
