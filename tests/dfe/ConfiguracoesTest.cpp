// The configuration tree: defaults, setters with behaviour, the facade mirror, Assign, LerParams.
#include <gtest/gtest.h>

#include <fstream>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "tests/support/BackEndTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"

namespace quorel {
namespace {

// All three components start with the same web-service, general, certificate and file defaults.
// Only the resource name and the namespace differ by family, and the family-specific model and
// version defaults are checked after the loop.
TEST(Configuracoes, NewComponentsHaveTheDefaults) {
  TZeltNFe nfe;
  TZeltCTe cte;
  TZeltMDFe mdfe;
  struct Caso {
    const char* familia;
    TZeltDFe& componente;
    const char* recurso;
    const char* nameSpace;
  };
  const Caso casos[] = {
      {"NF-e", nfe, "ZeltNFeServicos", "http://www.portalfiscal.inf.br/nfe"},
      {"CT-e", cte, "ZeltCTeServicos", "http://www.portalfiscal.inf.br/cte"},
      {"MDF-e", mdfe, "ZeltMDFeServicos", "http://www.portalfiscal.inf.br/mdfe"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.familia);
    const TConfiguracoes& conf = caso.componente.Configuracoes();
    const TWebServicesConf& ws = conf.WebServices();
    EXPECT_EQ(ws.UF(), "SP");
    // The code always follows the letters, so SP gives 35 and ambiente homologação gives 2.
    EXPECT_EQ(ws.UFCodigo(), 35);
    EXPECT_EQ(ws.Ambiente(), TdoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(ws.AmbienteCodigo(), 2);
    EXPECT_EQ(ws.TimeOut(), 5000);
    EXPECT_EQ(ws.Tentativas(), 5);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
    EXPECT_EQ(ws.AguardarConsultaRet(), 0u);
    EXPECT_FALSE(ws.Visualizar());
    EXPECT_FALSE(ws.Salvar());
    EXPECT_FALSE(ws.AjustaAguardaConsultaRet());
    EXPECT_TRUE(ws.Params().empty());
    EXPECT_EQ(ws.QuebradeLinha(), "|");
    EXPECT_EQ(ws.ResourceName(), caso.recurso);
    EXPECT_EQ(ws.TimeZoneConf().ModoDeteccao(), TTimeZoneModoDeteccao::tzSistema);

    const TGeralConf& geral = conf.Geral();
    EXPECT_EQ(geral.SSLLib(), TSSLLib::libCapicomSoap);
    EXPECT_EQ(geral.FormaEmissao(), TdoxTipoEmissao::teNormal);
    EXPECT_EQ(geral.FormaEmissaoCodigo(), 1);
    EXPECT_TRUE(geral.Salvar());
    EXPECT_TRUE(geral.ExibirErroSchema());
    EXPECT_EQ(geral.FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    EXPECT_TRUE(geral.RetirarAcentos());
    EXPECT_TRUE(geral.RetirarEspacos());
    EXPECT_FALSE(geral.IdentarXML());
    EXPECT_TRUE(geral.ValidarDigest());

    EXPECT_TRUE(conf.Certificados().VerificarValidade());
    EXPECT_EQ(conf.Certificados().Senha(), "");
    EXPECT_TRUE(conf.Arquivos().Salvar());
    EXPECT_FALSE(conf.Arquivos().SepararPorMes());
    // The component reads IniServicos once, which fixes its default.
    EXPECT_EQ(conf.Arquivos().IniServicos(), PastaDoPrograma() + caso.recurso + ".ini");
    EXPECT_EQ(caso.componente.IniParams().NomeArquivo(), conf.Arquivos().IniServicos());

    // The facade mirrors the configuration.
    const TDFeSSL& ssl = caso.componente.SSL();
    EXPECT_EQ(ssl.SSLLib(), TSSLLib::libCapicomSoap);
    EXPECT_EQ(ssl.TimeOut(), 5000);
    EXPECT_EQ(ssl.NameSpaceURI(), caso.nameSpace);
  }
  EXPECT_EQ(nfe.Configuracoes().Geral().ModeloDF(), TdoxModeloDF::moNFe);
  EXPECT_EQ(nfe.Configuracoes().Geral().ModeloDFCodigo(), 55);
  EXPECT_EQ(nfe.Configuracoes().Geral().VersaoDF(), TdoxVersaoDF::ve310);
  EXPECT_TRUE(nfe.Configuracoes().Geral().IncluirQRCodeXMLNFCe());
  EXPECT_EQ(cte.Configuracoes().Geral().ModeloDF(), TModeloCTe::moCTe);
  EXPECT_EQ(cte.Configuracoes().Geral().ModeloDFCodigo(), 57);
  EXPECT_EQ(cte.Configuracoes().Geral().VersaoDF(), TVersaoCTe::ve200);
  EXPECT_EQ(mdfe.Configuracoes().Geral().VersaoDF(), TVersaoMDFe::ve100);
}

// A configuration built without an owner throws at construction, so ADD_FAILURE runs only if no
// exception is raised.
TEST(Configuracoes, RootNeedsTheComponentAsOwner) {
  try {
    TConfiguracoes conf(nullptr);
    ADD_FAILURE();
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), "Owner de TConfiguracoes deve ser do tipo TZeltDFe");
  }
}

// conf and ws are references into nfe, so nfe is declared first.
class ConfiguracoesNFe : public ::testing::Test {
 protected:
  TZeltNFe nfe;
  TConfiguracoesNFe& conf = nfe.Configuracoes();
  TWebServicesConf& ws = conf.WebServices();
};

// The cases run in order and depend on the previous value: an unknown code like "XX", or an empty
// one, keeps the last accepted UF (MA). Lowercase "ma" is upper-cased before lookup.
TEST_F(ConfiguracoesNFe, UFAcceptsOnlyTableLetters) {
  struct Caso {
    const char* valor;
    const char* uf;
    int codigo;
  };
  const Caso casos[] = {
      {"MA", "MA", 21}, {"XX", "MA", 21}, {"ma", "MA", 21}, {"", "MA", 21}, {"TO", "TO", 17}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.valor);
    ws.SetUF(caso.valor);
    EXPECT_EQ(ws.UF(), caso.uf);
    EXPECT_EQ(ws.UFCodigo(), caso.codigo);
  }
}

TEST_F(ConfiguracoesNFe, RetrySettingsAreCorrectedSilently) {
  // Below 1 the retry count falls back to 5, so 0 and -3 both give 5, while 1 is kept. An interval
  // under 1000 is raised to 1000, so 999 becomes 1000 and 1500 stays.
  const std::pair<int, int> tentativas[] = {{0, 5}, {-3, 5}, {1, 1}, {9, 9}};
  for (auto [valor, esperado] : tentativas) {
    ws.SetTentativas(valor);
    EXPECT_EQ(ws.Tentativas(), esperado) << valor;
  }
  const std::pair<unsigned, unsigned> intervalos[] = {{0, 1000}, {999, 1000}, {1000, 1000}, {1500, 1500}};
  for (auto [valor, esperado] : intervalos) {
    ws.SetIntervaloTentativas(valor);
    EXPECT_EQ(ws.IntervaloTentativas(), esperado) << valor;
  }
}

// Each enumerator has a fixed code: teOffLine gives 9, teSVCAN gives 6, moNFCe gives 65 and
// moCTeOS gives 67.
TEST_F(ConfiguracoesNFe, CodesFollowTheirEnumerations) {
  ws.SetAmbiente(TdoxTipoAmbiente::taProducao);
  EXPECT_EQ(ws.AmbienteCodigo(), 1);
  ws.SetAmbiente(TdoxTipoAmbiente::taHomologacao);
  EXPECT_EQ(ws.AmbienteCodigo(), 2);
  conf.Geral().SetFormaEmissao(TdoxTipoEmissao::teOffLine);
  EXPECT_EQ(conf.Geral().FormaEmissaoCodigo(), 9);
  conf.Geral().SetFormaEmissao(TdoxTipoEmissao::teSVCAN);
  EXPECT_EQ(conf.Geral().FormaEmissaoCodigo(), 6);
  conf.Geral().SetModeloDF(TdoxModeloDF::moNFCe);
  EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 65);
  TZeltCTe cte;
  cte.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
  EXPECT_EQ(cte.Configuracoes().Geral().ModeloDFCodigo(), 67);
}

TEST_F(ConfiguracoesNFe, FormatoAlertaFallsBackToTheDefaultWithoutPlaceholders) {
  // A format with no known placeholder, empty text included, is replaced by the default. A single
  // placeholder is enough for the format to be kept.
  const std::pair<const char*, const char*> casos[] = {
      {"sem marcadores", "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."},
      {"", "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."},
      {"%MSG%", "%MSG%"},
      {"x %DESCRICAO% y", "x %DESCRICAO% y"},
  };
  for (auto [valor, esperado] : casos) {
    conf.Geral().SetFormatoAlerta(valor);
    EXPECT_EQ(conf.Geral().FormatoAlerta(), esperado) << valor;
  }
}

TEST_F(ConfiguracoesNFe, CscSettings) {
  const std::pair<const char*, const char*> ids[] = {
      {"12", "000012"}, {" 7 ", "000007"}, {"abc", "000000"}, {"1234567", "123456"}};
  for (auto [valor, esperado] : ids) {
    conf.Geral().SetIdCSC(valor);
    EXPECT_EQ(conf.Geral().IdCSC(), esperado) << valor;
  }
  conf.Geral().SetCSC("  TOKEN-CSC  ");
  EXPECT_EQ(conf.Geral().CSC(), "TOKEN-CSC");
}

// Each setter writes through to the facade at once, with no separate apply step.
TEST_F(ConfiguracoesNFe, CertificateAndTransportSettingsReachTheFacade) {
  teste::TContagemBackEnd contagem;
  // The counting back end records unloads and destruction, so the test can tell when a setter
  // reset the certificate.
  auto& backEnd = teste::InstalarBackEndTeste(nfe.SSL(), contagem);
  (void)backEnd;
  TDFeSSL& ssl = nfe.SSL();

  ws.SetProxyHost("proxy.local");
  ws.SetProxyPort("3128");
  ws.SetProxyUser("usuario");
  ws.SetProxyPass("senha");
  ws.SetTimeOut(1234);
  EXPECT_EQ(ssl.ProxyHost(), "proxy.local");
  EXPECT_EQ(ssl.ProxyPort(), "3128");
  EXPECT_EQ(ssl.ProxyUser(), "usuario");
  EXPECT_EQ(ssl.ProxyPass(), "senha");
  EXPECT_EQ(ssl.TimeOut(), 1234);

  TCertificadosConf& cert = conf.Certificados();
  // The serial number loses its spaces and is upper-cased. A real change unloads the certificate
  // once, and setting the same normalised value again does not.
  cert.SetNumeroSerie(" 3a 4f 00 ");
  EXPECT_EQ(cert.NumeroSerie(), "3A4F00");
  EXPECT_EQ(ssl.NumeroSerie(), "3A4F00");
  EXPECT_EQ(contagem.descarregamentos, 1);
  cert.SetNumeroSerie("3A4F00");
  EXPECT_EQ(contagem.descarregamentos, 1);

  {
    // The clock is fixed only while SetSenha runs, and K comes from that moment. 9 h 8 min 7 s 6
    // ms gives "09" "08" "07" "006", which is 090807006.
    TRelogioFixo relogio(TDataHora::De(2020, 1, 2, 9, 8, 7, 6));
    cert.SetSenha("minha senha");
  }
  EXPECT_EQ(cert.Senha(), "minha senha");
  EXPECT_EQ(ssl.Senha(), "minha senha");
  EXPECT_EQ(ssl.K(), "090807006");
  EXPECT_EQ(contagem.descarregamentos, 2);
  cert.SetSenha("minha senha");
  EXPECT_EQ(contagem.descarregamentos, 2);

  cert.SetDadosPFX("pfx");
  EXPECT_EQ(ssl.DadosPFX(), "pfx");
  cert.SetArquivoPFX("/tmp/x.pfx");
  EXPECT_EQ(ssl.ArquivoPFX(), "/tmp/x.pfx");
  // Setting a new file clears the facade's PFX bytes, but the configuration keeps its own copy.
  EXPECT_EQ(ssl.DadosPFX(), "");  // the facade empties its bytes for a new file
  EXPECT_EQ(cert.DadosPFX(), "pfx");

  // SSLLib is pushed even when unchanged; the facade keeps the same back end then.
  conf.Geral().SetSSLLib(TSSLLib::libCapicomSoap);
  EXPECT_FALSE(contagem.destruido);
  conf.Geral().SetSSLLib(TSSLLib::libNone);
  EXPECT_TRUE(contagem.destruido);
  EXPECT_EQ(ssl.SSLLib(), TSSLLib::libNone);
}

// Assign copies most settings. It does not copy IdentarXML, AtualizarXMLCancelado, TimeOut,
// QuebradeLinha, the time zone mode or VerificarValidade; the target keeps its own values for
// those.
TEST_F(ConfiguracoesNFe, AssignCopiesTheSettingsTheTreeNames) {
  TZeltNFe origem;
  TConfiguracoesNFe& de = origem.Configuracoes();
  de.Geral().SetSSLLib(TSSLLib::libNone);
  de.Geral().SetFormaEmissao(TdoxTipoEmissao::teSVCRS);
  de.Geral().SetSalvar(false);
  de.Geral().SetFormatoAlerta("nada");
  de.Geral().SetRetirarAcentos(false);
  de.Geral().SetIdentarXML(true);
  de.Geral().SetModeloDF(TdoxModeloDF::moNFCe);
  de.Geral().SetVersaoDF(TdoxVersaoDF::ve400);
  de.Geral().SetIdCSC("5");
  de.Geral().SetCSC("ABC");
  de.Geral().SetAtualizarXMLCancelado(true);
  de.WebServices().SetUF("MA");
  de.WebServices().SetAmbiente(TdoxTipoAmbiente::taProducao);
  de.WebServices().SetProxyHost("proxy");
  de.WebServices().SetAguardarConsultaRet(77);
  de.WebServices().SetTentativas(8);
  de.WebServices().SetSalvar(true);
  de.WebServices().SetParams({"[NFe_MA_P]", "NfeStatusServico_4.00=https://127.0.0.1/x"});
  de.WebServices().SetTimeOut(9);
  de.WebServices().SetQuebradeLinha(";");
  de.WebServices().TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzDOX);
  de.Certificados().SetNumeroSerie("ab cd");
  de.Certificados().SetSenha("s3nh4");
  de.Certificados().SetVerificarValidade(false);
  de.Arquivos().SetPathSalvar("/tmp/salvar");
  de.Arquivos().SetSepararPorDia(true);
  de.Arquivos().SetPathNFe("/tmp/nfe");
  de.Arquivos().SetSalvarEvento(true);
  de.Arquivos().DownloadNFe().SetPathDownload("/tmp/down");
  de.Arquivos().DownloadNFe().SetSepararPorNome(true);

  conf.Assign(de);

  EXPECT_EQ(conf.Geral().SSLLib(), TSSLLib::libNone);
  EXPECT_EQ(nfe.SSL().SSLLib(), TSSLLib::libNone);
  // teSVCRS has code 7.
  EXPECT_EQ(conf.Geral().FormaEmissaoCodigo(), 7);
  EXPECT_FALSE(conf.Geral().Salvar());
  // "nada" has no placeholder, so the source already holds the default before it is copied.
  EXPECT_EQ(conf.Geral().FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  EXPECT_FALSE(conf.Geral().RetirarAcentos());
  EXPECT_FALSE(conf.Geral().IdentarXML());  // not copied
  EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 65);
  EXPECT_EQ(conf.Geral().VersaoDF(), TdoxVersaoDF::ve400);
  // The copied "5" goes through the same padding as a direct SetIdCSC call.
  EXPECT_EQ(conf.Geral().IdCSC(), "000005");
  EXPECT_EQ(conf.Geral().CSC(), "ABC");
  EXPECT_FALSE(conf.Geral().AtualizarXMLCancelado());  // not copied

  EXPECT_EQ(ws.UF(), "MA");
  EXPECT_EQ(ws.UFCodigo(), 21);
  EXPECT_EQ(ws.AmbienteCodigo(), 1);
  EXPECT_EQ(nfe.SSL().ProxyHost(), "proxy");
  EXPECT_EQ(ws.AguardarConsultaRet(), 77u);
  EXPECT_EQ(ws.Tentativas(), 8);
  EXPECT_TRUE(ws.Salvar());
  EXPECT_EQ(ws.Params(), de.WebServices().Params());
  EXPECT_EQ(ws.TimeOut(), 5000);                                                  // not copied
  EXPECT_EQ(ws.QuebradeLinha(), "|");                                             // not copied
  EXPECT_EQ(ws.TimeZoneConf().ModoDeteccao(), TTimeZoneModoDeteccao::tzSistema);  // not copied

  // "ab cd" is normalised as usual to ABCD, and the password also reaches the target's facade.
  EXPECT_EQ(conf.Certificados().NumeroSerie(), "ABCD");
  EXPECT_EQ(conf.Certificados().Senha(), "s3nh4");
  EXPECT_EQ(nfe.SSL().Senha(), "s3nh4");
  EXPECT_TRUE(conf.Certificados().VerificarValidade());  // not copied

  // The copied path gets its trailing slash, and copying day on also turns month on.
  EXPECT_EQ(conf.Arquivos().PathSalvar(), "/tmp/salvar/");
  EXPECT_TRUE(conf.Arquivos().SepararPorDia());
  EXPECT_TRUE(conf.Arquivos().SepararPorMes());
  // The source's getter has already filled in its default, so that default is what gets copied.
  EXPECT_EQ(conf.Arquivos().PathSchemas(), PastaDoPrograma() + "Schemas/");  // the source's default
  EXPECT_EQ(conf.Arquivos().PathNFe(), "/tmp/nfe");
  EXPECT_TRUE(conf.Arquivos().SalvarEvento());
  EXPECT_EQ(conf.Arquivos().DownloadNFe().PathDownload(), "/tmp/down");
  EXPECT_TRUE(conf.Arquivos().DownloadNFe().SepararPorNome());
}

// A missing file throws with its path in the message and leaves Params empty. A UTF-8 BOM and CRLF
// endings are removed, and the last line is kept even without a final newline.
TEST_F(ConfiguracoesNFe, LerParamsReadsAFileOrRaises) {
  teste::TPastaTemporaria pasta;
  const std::string arquivo = pasta.Texto() + "params.ini";
  try {
    conf.LerParams(arquivo);
    ADD_FAILURE();
  } catch (const EZeltDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Arquivo de Parâmetro não encontrado: " + arquivo);
  }
  EXPECT_TRUE(ws.Params().empty());

  std::ofstream(arquivo, std::ios::binary)
      << "\xEF\xBB\xBF[NFe_SP_H]\r\nNfeStatusServico_4.00=https://a\r\nfim";
  conf.LerParams(arquivo);
  EXPECT_EQ(ws.Params(), (std::vector<std::string>{"[NFe_SP_H]", "NfeStatusServico_4.00=https://a", "fim"}));
}

TEST_F(ConfiguracoesNFe, WebServicesLerParamsPrefersTheIniFileOverTheResource) {
  teste::TPastaTemporaria pasta;
  conf.Arquivos().SetIniServicos(pasta.Texto() + "ZeltNFeServicos.ini");
  // There is no ini file yet, so the parameters come from the embedded resource.
  ws.LerParams();  // no file: the embedded table
  ASSERT_FALSE(ws.Params().empty());
  EXPECT_NE(ws.ParamsTexto().find("NfeStatusServico"), std::string::npos);

  std::ofstream(pasta.Texto() + "ZeltNFeServicos.ini", std::ios::binary) << "[Local]\nUsar=X\n";
  // Once the file exists it replaces the resource completely, so Params holds only its two lines.
  ws.LerParams();
  EXPECT_EQ(ws.Params(), (std::vector<std::string>{"[Local]", "Usar=X"}));

  ws.SetResourceName("NaoExiste");
  conf.Arquivos().SetIniServicos(pasta.Texto() + "outro.ini");
  // With no file and an unknown resource there is nothing left to read, so LerParams throws.
  EXPECT_THROW(ws.LerParams(), std::runtime_error);
}

}  // namespace
}  // namespace quorel
