// Posting through the facade with the CAPICOM back ends against the local SEFAZ simulator: the
// certificate comes from the back end (PFX file or the SoftHSM2 token), the wire carries the back end's
// headers, and the codes of the last post are the real ones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "security/TDFeCapicomSoap.h"
#include "security/TDFeSSL.h"
#include "tests/support/Erro.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SimuladorSefaz.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

using teste::PKI;
using teste::TSimuladorSefaz;

// The SOAP action; it must come back both as the action parameter of Content-Type and as the
// quoted SOAPAction header.
const std::string Acao = "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF";
// An MDF-e status request in SOAP 1.2; the recorded body is compared byte for byte with it, and
// its cUF and tpAmb are looked for in the reply.
const std::string Envelope =
    R"(<?xml version="1.0" encoding="UTF-8"?><soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap12="http://www.w3.org/2003/05/soap-envelope"><soap12:Header><mdfeCabecMsg xmlns="http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico"><cUF>21</cUF><versaoDados>3.00</versaoDados></mdfeCabecMsg></soap12:Header><soap12:Body><mdfeDadosMsg xmlns="http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico"><consStatServMDFe xmlns="http://www.portalfiscal.inf.br/mdfe" versao="3.00"><tpAmb>1</tpAmb><xServ>STATUS</xServ></consStatServMDFe></mdfeDadosMsg></soap12:Body></soap12:Envelope>)";

using teste::Erro;

// A facade as the components configure it, with its own (empty) internet settings and store.
class EnvioCapicom : public ::testing::Test {
 protected:
  // Both XDG homes point into the temporary folder, so the facade reads empty internet settings
  // and an empty certificate store instead of the user's.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", FPasta.Arquivo("config").c_str(), 1);
    setenv("XDG_DATA_HOME", FPasta.Arquivo("dados").c_str(), 1);
    FSSL.SetArquivoPFX(PKI("client-aes.pfx"));
    FSSL.SetSenha(teste::kSenha);
    FSSL.SetTimeOut(5000);
    FSSL.SetSSLLib(TSSLLib::libCapicomSoap);
  }
  teste::TPastaTemporaria FPasta;
  TDFeSSL FSSL;
};

TEST_F(EnvioCapicom, PostsWithTheLoadedCertificateAndTheBackEndsHeaders) {
  TSimuladorSefaz sim;
  const std::string r = FSSL.Enviar(Envelope, sim.Url("/ws/MDFeStatusServico.asmx"), Acao);
  EXPECT_NE(
      r.find(
          "<mdfeStatusServicoMDFResult xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico\">"
          "<retConsStatServMDFe versao=\"3.00\""),
      std::string::npos)
      << r;
  EXPECT_NE(r.find("<tpAmb>1</tpAmb>"), std::string::npos);
  EXPECT_NE(r.find("<cUF>21</cUF>"), std::string::npos);
  EXPECT_EQ(FSSL.HTTPResultCode(), 200);
  EXPECT_EQ(FSSL.InternalErrorCode(), 0);

  // An empty action, and a content type of the call's own.
  FSSL.Enviar(Envelope, sim.Url(), "", "text/xml");
  const auto p = sim.Requisicoes();
  ASSERT_EQ(p.size(), 2u);
  // With the default content type the action travels as a Content-Type parameter; with the
  // caller's own type only the charset is appended, and an empty action still gives a quoted empty
  // SOAPAction.
  EXPECT_EQ(p[0].Cabecalho("Content-Type"), "application/soap+xml; charset=utf-8; action=\"" + Acao + "\"");
  EXPECT_EQ(p[0].Cabecalho("SOAPAction"), "\"" + Acao + "\"");
  EXPECT_EQ(p[0].Corpo, Envelope);
  // SujeitoCliente is the subject of the client certificate the simulator saw, so this shows the
  // PFX certificate was presented.
  EXPECT_NE(p[0].SujeitoCliente.find("CN=EMPRESA MODELO LTDA:12345678000195"), std::string::npos);
  EXPECT_EQ(p[1].Cabecalho("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(p[1].Cabecalho("SOAPAction"), "\"\"");
}

TEST_F(EnvioCapicom, FailedPostsKeepTheRealCodes) {
  TSimuladorSefaz sim({.Regras = {"caminho=/404 http=404"}});
  // The transport succeeded, so only the HTTP code is set, and the message carries the reason, the
  // code and the quoted URL.
  EXPECT_EQ(Erro([&] { FSSL.Enviar(Envelope, sim.Url("/404"), Acao); }),
            "Not Found (404) - '" + sim.Url("/404") + "'");
  EXPECT_EQ(FSSL.HTTPResultCode(), 404);
  EXPECT_EQ(FSSL.InternalErrorCode(), 0);
  // The connection fails here; the HTTP code goes back to 0 after the 404, and the transport's
  // error code is kept instead.
  const std::string fechado = "https://127.0.0.1:1/ws";
  EXPECT_NE(
      Erro([&] { FSSL.Enviar(Envelope, fechado, Acao); }).find(" - URL:" + fechado + " - SOAPAction:" + Acao),
      std::string::npos);
  EXPECT_EQ(FSSL.HTTPResultCode(), 0);
  EXPECT_EQ(FSSL.InternalErrorCode(), 7);  // CURLE_COULDNT_CONNECT
  EXPECT_EQ(Erro([&] { FSSL.Enviar(Envelope, "ftp://127.0.0.1/ws", Acao); }),
            "Invalid url 'ftp://127.0.0.1/ws' - only supports 'http' and 'https' schemes");
}

TEST_F(EnvioCapicom, CertificateThatCannotBeLoadedFailsBeforeAnythingIsSent) {
  TSimuladorSefaz sim;
  FSSL.SetSenha("errada");
  // Only that loading fails is checked, not its wording.
  EXPECT_NE(Erro([&] { FSSL.Enviar(Envelope, sim.Url(), Acao); }), "(nenhum erro)");
  FSSL.SetArquivoPFX("");
  EXPECT_EQ(Erro([&] { FSSL.Enviar(Envelope, sim.Url(), Acao); }),
            "Número de Série do Certificado Digital não especificado !");
  // Neither failed load let a request reach the simulator.
  EXPECT_TRUE(sim.Requisicoes().empty());
}

TEST_F(EnvioCapicom, WithoutUseCertificateHTTPNothingIsLoadedOrPresented) {
  TSimuladorSefaz sim({.ExigirCertificadoCliente = false});
  FSSL.SetArquivoPFX("");  // loading would fail: nothing must try
  FSSL.SetUseCertificateHTTP(false);
  EXPECT_NE(FSSL.Enviar(Envelope, sim.Url(), Acao).find("<cStat>107</cStat>"), std::string::npos);
  EXPECT_FALSE(FSSL.CertificadoLido());
  // An empty subject means no client certificate was offered during the TLS handshake.
  EXPECT_EQ(sim.Requisicoes().at(0).SujeitoCliente, "");
}

TEST_F(EnvioCapicom, PostsWithTheTokenKeyFoundBySerialNumber) {
  teste::UsarTokenDoPKI();
  TSimuladorSefaz sim;
  FSSL.SetArquivoPFX("");
  // The cast to a reference throws std::bad_cast if the back end is not a TDFeCapicom; the store
  // options add the SoftHSM2 module, so the serial set below is found on the token and the
  // certificate is typed A3.
  dynamic_cast<TDFeCapicom&>(FSSL.SSLClass())
      .SetOpcoesArmazem({FPasta.Arquivo("certificados"), teste::kModuloSoftHSM, true});
  FSSL.SetNumeroSerie(teste::kSerieToken);
  FSSL.SetSenha(teste::kPIN);
  EXPECT_NE(FSSL.Enviar(Envelope, sim.Url(), Acao).find("<cStat>107</cStat>"), std::string::npos);
  EXPECT_EQ(FSSL.CertTipo(), TSSLTipoCertificado::tpcA3);
  EXPECT_NE(sim.Requisicoes().at(0).SujeitoCliente.find("CN=EMPRESA TOKEN LTDA"), std::string::npos);
}

TEST_F(EnvioCapicom, LibCapicomClientWrapsErrorsWithItsCodes) {
  TSimuladorSefaz sim;
  // The libCapicom client posts without the action parameter in Content-Type and wraps transport
  // errors in a multi-line CRLF message.
  FSSL.SetSSLLib(TSSLLib::libCapicom);
  EXPECT_NE(FSSL.Enviar(Envelope, sim.Url(), Acao).find("<cStat>107</cStat>"), std::string::npos);
  EXPECT_EQ(FSSL.HTTPResultCode(), 200);
  EXPECT_EQ(sim.Requisicoes().at(0).Cabecalho("Content-Type"), "application/soap+xml; charset=utf-8");

  const std::string erro = Erro([&] { FSSL.Enviar(Envelope, "https://127.0.0.1:1/ws", Acao); });
  // rfind with a start of 0 can only match at the beginning, so this is a starts-with check.
  EXPECT_EQ(erro.rfind("Erro Interno: 7\r\nErro HTTP: 0\r\nErro: Requisição não enviada.\r\n7 - ", 0), 0u)
      << erro;
  EXPECT_EQ(FSSL.InternalErrorCode(), 7);
}

}  // namespace
}  // namespace quorel
