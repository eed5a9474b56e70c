// The call template on its own: steps a subclass leaves out, the checks of InicializarServico and
// the envelope without a header, with a call object of the test bound to a real NF-e component.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dfe/TDFeWebService.h"
#include "dfe/TZeltNFe.h"
#include "tests/dfe/ComponentesTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"

namespace quorel::teste {

// Supplies only the steps the test asks for.
class TWebServiceIncompleto : public TDFeWebService {
 public:
  using TDFeWebService::TDFeWebService;

  // Each flag left false makes its override defer to the base step, which the tests expect to
  // raise "<step> não implementado para: TWebServiceIncompleto".
  bool comURL = false, comServico = false, comDados = false, comVersao = false, comResposta = false;
  // The defaults pass every check of InicializarServico, so a test can clear one of them at a time
  // and see only that check fail.
  std::string url = "https://sefaz.exemplo/ws";
  std::string servico = "http://www.portalfiscal.inf.br/nfe/wsdl/Teste";
  std::string acao = "http://www.portalfiscal.inf.br/nfe/wsdl/Teste/op";
  std::string cabecalho = "nfeCabecMsg";

 protected:
  void DefinirURL() override {
    if (!comURL) return TDFeWebService::DefinirURL();
    FPURL = url;
  }
  void DefinirServicoEAction() override {
    if (!comServico) return TDFeWebService::DefinirServicoEAction();
    FPServico = servico;
    FPSoapAction = acao;
    FPHeaderElement = cabecalho;
  }
  void DefinirDadosMsg() override {
    if (!comDados) return TDFeWebService::DefinirDadosMsg();
    FPDadosMsg = "<teste/>";
  }
  std::string GerarVersaoDadosSoap() override {
    return comVersao ? "<versaoDados>1.00</versaoDados>" : TDFeWebService::GerarVersaoDadosSoap();
  }
  bool TratarResposta() override {
    // Succeeds only when a reply came back, and the fixture queues "<resposta/>", so a finished
    // call returns true.
    return comResposta ? !FPRetornoWS.empty() : TDFeWebService::TratarResposta();
  }
};

namespace {

using ::testing::IsEmpty;

class TDFeWebServiceTest : public ::testing::Test {
 protected:
  // The static_cast relies on CriarComponente building a TZeltNFe for TFamilia::NFe. The web
  // service is bound to that component, so configuration changes made through nfe reach the
  // envelope.
  TDFeWebServiceTest() {
    TAjustes a;
    a.PastaSalvar = pasta.Texto();
    c = CriarComponente(TFamilia::NFe, a);
    nfe = static_cast<TZeltNFe*>(c.Componente.get());
    ws = std::make_unique<TWebServiceIncompleto>(*nfe);
    // Two replies are queued because the first test sends twice: once when TratarResposta fails
    // and once on the final run.
    c.Sefaz->Respostas = {std::string("<resposta/>"), std::string("<resposta/>")};
  }

  // Only EZeltDFeException is caught and turned into its message. Any other exception leaves the
  // test.
  std::string Erro() {
    try {
      ws->Executar();
    } catch (const EZeltDFeException& e) {
      return e.what();
    }
    return "(sem exceção)";
  }

  TPastaTemporaria pasta;
  TComponenteTeste c;
  TZeltNFe* nfe = nullptr;
  std::unique_ptr<TWebServiceIncompleto> ws;
};

// The steps are checked in the order URL, service and action, data, version, so each run that
// enables one more flag reveals the next missing step. Only the TratarResposta failure comes after
// the send, which is why exactly one envio is recorded at that point.
TEST_F(TDFeWebServiceTest, PassoQueFaltaDizSeuNomeEAClasse) {
  EXPECT_EQ(Erro(), "DefinirURL não implementado para: TWebServiceIncompleto");
  ws->comURL = true;
  EXPECT_EQ(Erro(), "DefinirServicoEAction não implementado para: TWebServiceIncompleto");
  ws->comServico = true;
  EXPECT_EQ(Erro(), "DefinirDadosMsg não implementado para: TWebServiceIncompleto");
  ws->comDados = true;
  EXPECT_EQ(Erro(), "GerarVersaoDadosSoap não implementado para: TWebServiceIncompleto");
  ws->comVersao = true;
  // Inside the guarded part: through GerarException with the (empty) error prefix of the base.
  EXPECT_EQ(Erro(), "\r\nTratarResposta não implementado para: TWebServiceIncompleto");
  EXPECT_EQ(c.Sefaz->Envios.size(), 1u);
  ws->comResposta = true;
  EXPECT_EQ(Erro(), "(sem exceção)");
}

// All three checks fail before anything is sent, so no envio is recorded.
TEST_F(TDFeWebServiceTest, InicializarServicoExigeURLServicoEAcao) {
  ws->comURL = ws->comServico = ws->comDados = ws->comVersao = ws->comResposta = true;
  ws->url.clear();
  EXPECT_EQ(Erro(), "URL não definida para: TWebServiceIncompleto");
  ws->url = "https://sefaz.exemplo/ws";
  ws->servico.clear();
  EXPECT_EQ(Erro(), "Servico não definido para: TWebServiceIncompleto");
  // Any non-empty service passes, so the next run reaches the SoapAction check.
  ws->servico = "urn:teste";
  ws->acao.clear();
  EXPECT_EQ(Erro(), "SoapAction não definido para: TWebServiceIncompleto");
  EXPECT_THAT(c.Sefaz->Envios, IsEmpty());
}

TEST_F(TDFeWebServiceTest, AcaoAsteriscoSaiVaziaEEnvelopeSemCabecalho) {
  ws->comURL = ws->comServico = ws->comDados = ws->comVersao = ws->comResposta = true;
  // An action of "*" is accepted by InicializarServico but goes out as an empty SoapAction.
  ws->acao = "*";
  ws->cabecalho.clear();
  ASSERT_TRUE(ws->Executar());

  ASSERT_EQ(c.Sefaz->Envios.size(), 1u);
  EXPECT_EQ(c.Sefaz->Envios[0].SoapAction, "");
  // The body wraps FPDadosMsg in nfeDadosMsg with the service as its namespace. The empty header
  // element leaves the header out.
  EXPECT_EQ(c.Sefaz->Envios[0].ConteudoXML,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/Teste\"><teste/></nfeDadosMsg></soap12:Body></"
            "soap12:Envelope>");
  // Without file parts nothing is saved.
  EXPECT_THAT(ArquivosDe(pasta), IsEmpty());
}

TEST_F(TDFeWebServiceTest, CabecalhoLevaUFDaConfiguracaoEVersao) {
  ws->comURL = ws->comServico = ws->comDados = ws->comVersao = ws->comResposta = true;
  // UF "RS" appears in the header as cUF 43, followed by the versaoDados text from
  // GerarVersaoDadosSoap.
  nfe->Configuracoes().WebServices().SetUF("RS");
  ASSERT_TRUE(ws->Executar());
  EXPECT_NE(ws->EnvelopeSoap().find(
                "<soap12:Header><nfeCabecMsg xmlns=\"" + ws->servico +
                "\"><cUF>43</cUF><versaoDados>1.00</versaoDados></nfeCabecMsg></soap12:Header>"),
            std::string::npos);
}

TEST_F(TDFeWebServiceTest, TratadorQueAbsorveTudoLevaAFalsoSemExcecao) {
  std::vector<std::string> erros;
  // Setting tratado for every line absorbs each error, so Executar returns false instead of
  // throwing. Only lines starting with "ERRO: " are kept.
  nfe->SetOnGerarLog([&](const std::string& linha, bool& tratado) {
    if (linha.starts_with("ERRO: ")) erros.push_back(linha);
    tratado = true;
  });
  // The send fails with "sem rede". With every flag false, the test expects the DefinirURL error
  // first and this failure last, so absorbed errors do not stop the call before the send.
  c.Sefaz->Respostas = {TFalha{"sem rede"}};

  bool r = true;
  ASSERT_NO_THROW(r = ws->Executar());
  EXPECT_FALSE(r);
  EXPECT_EQ(erros.front(), "ERRO: DefinirURL não implementado para: TWebServiceIncompleto");
  EXPECT_EQ(erros.back(), "ERRO: \r\nsem rede");
}

}  // namespace
}  // namespace quorel::teste
