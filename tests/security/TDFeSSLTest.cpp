// The facade: settings, back-end choice, unloading on certificate changes, forwarding.
#include <gtest/gtest.h>

#include <sstream>

#include "security/TDFeSSL.h"
#include "tests/support/BackEndTeste.h"
#include "xml/DataHora.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

using teste::InstalarBackEndTeste;
using teste::TBackEndTeste;
using teste::TContagemBackEnd;

// The fixture's members are built in declaration order. The fixed clock exists before the facade,
// so every K value in these tests reads 13:45:07.089 until a test moves it. backEnd is initialised
// last, so InstalarBackEndTeste always receives a fully built facade.
class TDFeSSLFacade : public ::testing::Test {
 protected:
  TRelogioFixo relogio{TDataHora::De(2017, 3, 17, 13, 45, 7, 89)};
  TContagemBackEnd contagem;  // outlives the facade, whose destructor unloads
  TDFeSSL ssl;
  TBackEndTeste& backEnd = InstalarBackEndTeste(ssl, contagem);
};

TEST_F(TDFeSSLFacade, ClearRestoresDefaultsAndABaseBackEnd) {
  ssl.SetArquivoPFX("/tmp/a.pfx");
  ssl.SetNumeroSerie("ab");
  ssl.SetSenha("segredo");
  ssl.SetProxyHost("proxy");
  ssl.SetTimeOut(1);
  ssl.SetUseCertificateHTTP(false);
  ssl.SetNameSpaceURI("ns");
  bool chamado = false;
  ssl.SetAntesDeAssinar([&](std::string&, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&) { chamado = true; });
  // Clear replaces the installed test back end with the base class. That is why the counter sees
  // it destroyed and NomeClasse reports the base name. The settings return to their defaults,
  // including the 5000 ms time-out and UseCertificateHTTP on.
  ssl.Clear();
  EXPECT_TRUE(contagem.destruido);
  EXPECT_EQ(ssl.SSLClass().NomeClasse(), "TDFeSSLClass");
  EXPECT_EQ(ssl.SSLLib(), TSSLLib::libNone);
  EXPECT_EQ(ssl.ArquivoPFX(), "");
  EXPECT_EQ(ssl.NumeroSerie(), "");
  EXPECT_EQ(ssl.Senha(), "");
  EXPECT_EQ(ssl.K(), "");
  EXPECT_EQ(ssl.ProxyHost(), "");
  EXPECT_EQ(ssl.NameSpaceURI(), "");
  EXPECT_EQ(ssl.TimeOut(), 5000);
  EXPECT_TRUE(ssl.UseCertificateHTTP());
  // After Clear, the AntesDeAssinar slot still holds a callable; the test does not check which
  // one.
  EXPECT_TRUE(ssl.AntesDeAssinar());
}

TEST_F(TDFeSSLFacade, SameSSLLibKeepsTheBackEndAndItsCertificate) {
  ssl.CarregarCertificado();
  // Choosing the library already in use changes nothing: the same back end object stays and the
  // loaded certificate with it. Only a different library destroys the back end and drops the
  // certificate.
  ssl.SetSSLLib(TSSLLib::libNone);
  EXPECT_FALSE(contagem.destruido);
  EXPECT_EQ(&ssl.SSLClass(), &backEnd);
  EXPECT_TRUE(ssl.CertificadoLido());

  ssl.SetSSLLib(TSSLLib::libOpenSSL);
  EXPECT_TRUE(contagem.destruido);
  EXPECT_EQ(ssl.SSLLib(), TSSLLib::libOpenSSL);
  EXPECT_FALSE(ssl.CertificadoLido());
}

TEST_F(TDFeSSLFacade, NumeroSerieIsNormalisedAndComparedAsGiven) {
  struct Passo {
    const char* valor;
    const char* guardado;
    int descarregamentos;
  };
  // Each step loads first and then sets a value. The stored text is upper-cased with spaces
  // removed, but it is compared with the value as given. Step 2 equals the stored "3A4F00", so the
  // count stays at 1. Step 3 normalises to the same text but differs as given, so the count rises
  // to 2.
  const Passo passos[] = {
      {"3a 4f 00", "3A4F00", 1},
      {"3A4F00", "3A4F00", 1},    // equal to the stored text: nothing happens
      {"3a 4f 00", "3A4F00", 2},  // differs from the stored text as given: unloads again
      {" 0b ", "0B", 3},
  };
  for (const auto& passo : passos) {
    SCOPED_TRACE(passo.valor);
    ssl.CarregarCertificado();
    ssl.SetNumeroSerie(passo.valor);
    EXPECT_EQ(ssl.NumeroSerie(), passo.guardado);
    EXPECT_EQ(contagem.descarregamentos, passo.descarregamentos);
  }
}

TEST_F(TDFeSSLFacade, SenhaIsScrambledUnderAClockKeyAndUnloadsOnlyWhenItChanges) {
  ssl.CarregarCertificado();
  ssl.SetSenha("1234");
  // K is the clock's time of day when the password was set, written as hhmmsszzz: 13:45:07.089
  // gives "134507089". Senha still reads back the clear text.
  EXPECT_EQ(ssl.K(), "134507089");
  EXPECT_EQ(ssl.Senha(), "1234");
  EXPECT_EQ(contagem.descarregamentos, 1);

  ssl.CarregarCertificado();
  relogio.Definir(TDataHora::De(2017, 3, 17, 14, 0, 0, 5));
  // Setting the same password again, even at a later time, keeps the certificate loaded and keeps
  // the old K.
  ssl.SetSenha("1234");
  EXPECT_TRUE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.K(), "134507089");

  ssl.SetSenha("4321");
  // A different password takes a new K from the moved clock (14:00:00.005 gives "140000005") and
  // unloads the certificate.
  EXPECT_EQ(ssl.K(), "140000005");
  EXPECT_EQ(ssl.Senha(), "4321");
  EXPECT_FALSE(ssl.CertificadoLido());
}

TEST_F(TDFeSSLFacade, PfxSourceChangesUnload) {
  // The first change counts as an unload even though nothing was loaded. Repeating the same value
  // counts nothing. Setting a file path clears the in-memory PFX bytes.
  ssl.SetDadosPFX("bytes");
  EXPECT_EQ(contagem.descarregamentos, 1);
  ssl.SetDadosPFX("bytes");
  EXPECT_EQ(contagem.descarregamentos, 1);
  ssl.SetArquivoPFX("/tmp/cert.pfx");
  EXPECT_EQ(ssl.DadosPFX(), "");
  EXPECT_EQ(contagem.descarregamentos, 2);
  ssl.SetArquivoPFX("/tmp/cert.pfx");
  EXPECT_EQ(contagem.descarregamentos, 2);
}

TEST_F(TDFeSSLFacade, SelecionarCertificadoLoadsOnlyWhatWasPicked) {
  // An empty pick returns "" and loads nothing; a non-empty pick is loaded once.
  EXPECT_EQ(ssl.SelecionarCertificado(), "");
  EXPECT_EQ(contagem.carregamentos, 0);
  backEnd.FSelecionado = "0A1B";
  EXPECT_EQ(ssl.SelecionarCertificado(), "0A1B");
  EXPECT_EQ(contagem.carregamentos, 1);
}

TEST_F(TDFeSSLFacade, ValidarCNPJCertificado) {
  struct Caso {
    const char* documento;
    const char* certificado;
    const char* erro;  // nullptr: no error
  };
  // A CPF document and a certificate CNPJ that is empty or not 14 positions long are skipped.
  // Otherwise the first eight positions must match. An invalid check digit or a lower-case letter
  // in the document's CNPJ fails first, under the "Erro CNPJ Documento: " prefix.
  const Caso casos[] = {
      {"123.456.789-09", "11222333000181", nullptr},      // a CPF is skipped
      {"11.222.333/0001-81", "", nullptr},                // certificate without a CNPJ
      {"11.222.333/0001-81", "1122233300018", nullptr},   // nor 14 digits
      {"11.222.333/0001-81", "11222333000262", nullptr},  // same root, other branch
      {"11.222.333/0001-81", "99888777000100",
       "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
      {"11.222.333/0001-82", "11222333000181", "Erro CNPJ Documento: "},
      // Alphanumeric CNPJs compare by their letters too: the root is the first eight positions.
      {"12.ABC.345/01DE-35", "12ABC34501DE35", nullptr},
      {"12ABC34501FG40", "12ABC34501DE35", nullptr},
      {"12ABC34501DE35", "11222333000181", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
      {"12ABC34501DE35", "12ABD34501DE35", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
      {"12ABC34501DE53", "12ABC34501DE35", "Erro CNPJ Documento: Dígito verificador inválido"},
      {"12abc34501de35", "12ABC34501DE35", "Erro CNPJ Documento: CNPJ com letra minúscula"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.documento) + " x " + caso.certificado);
    backEnd.FCNPJ = caso.certificado;
    if (!caso.erro) {
      EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(caso.documento));
      continue;
    }
    try {
      ssl.ValidarCNPJCertificado(caso.documento);
      ADD_FAILURE() << "nada foi lançado";
    } catch (const EZeltDFeException& e) {
      // rfind(prefix, 0) == 0 is a starts-with test. The next line also requires some detail after
      // the shortest prefix.
      EXPECT_EQ(std::string(e.what()).rfind(caso.erro, 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), std::string("Erro CNPJ Documento: ").size());
    }
  }
}

TEST_F(TDFeSSLFacade, HashOutputForms) {
  backEnd.FHash = std::string("\x0A\xFF", 2);
  // The two digest bytes 0x0A 0xFF come out as upper-case hex, as standard Base64, or unchanged as
  // binary.
  EXPECT_EQ(ssl.CalcHash(std::string_view("dados"), TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa), "0AFF");
  EXPECT_EQ(ssl.CalcHash(std::string_view("dados"), TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64), "Cv8=");
  EXPECT_EQ(ssl.CalcHash(std::string_view("dados"), TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary),
            backEnd.FHash);
  std::istringstream vazio;
  // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception's
  // type.
  EXPECT_THROW(
      {
        try {
          ssl.CalcHash(vazio, TSSLDgst::dgstSHA1);
        } catch (const EZeltDFeException& e) {
          EXPECT_STREQ(e.what(), "Stream vazio");
          throw;
        }
      },
      EZeltDFeException);
}

TEST_F(TDFeSSLFacade, ValidarChecksTheSchemaPathFirst) {
  std::string msg = "x";
  try {
    ssl.Validar("<a/>", "", msg);
    ADD_FAILURE();
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), "Arquivo de Schema não especificado");
  }
  // The output message is emptied even when the call throws for a missing schema path.
  EXPECT_EQ(msg, "");
  try {
    ssl.Validar("<a/>", "/nao/existe.xsd", msg);
    ADD_FAILURE();
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
  }
}

// With no fixture here, the counter outlives the facade. Leaving the scope unloads the loaded
// certificate exactly once and destroys the back end.
TEST(TDFeSSLDestruicao, UnloadsTheCertificateAndFreesTheBackEnd) {
  TContagemBackEnd contagem;
  {
    TDFeSSL ssl;
    InstalarBackEndTeste(ssl, contagem);
    ssl.CarregarCertificado();
  }
  EXPECT_EQ(contagem.descarregamentos, 1);
  EXPECT_TRUE(contagem.destruido);
}

}  // namespace
}  // namespace quorel
