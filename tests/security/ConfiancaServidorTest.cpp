// What a SEFAZ server proves, over real TLS against the local simulator presenting the test PKI's
// server certificates: each post records the verdict (the call still succeeds), strict mode refuses
// the server before the request goes out, and the ICP-Brasil certificates shipped with the program
// are the ones of the reference manifest.

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "security/TArmazemConfianca.h"
#include "security/TArquivoPKCS12.h"
#include "security/THTTPReqResp.h"
#include "security/TMaterialTLS.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel {
namespace {

using teste::PKI;
using teste::TSimuladorSefaz;

// The SOAP action and envelope of an NFe status query. Each successful post is expected to get
// back cStat 107.
const std::string kAcao = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";
const std::string kEnvelope =
    R"(<?xml version="1.0" encoding="UTF-8"?><soap12:Envelope xmlns:soap12="http://www.w3.org/2003/05/soap-envelope"><soap12:Body><nfeDadosMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"><consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>)";

// Opens the AES-protected client PKCS#12 with the test password and moves its certificate, key and
// chain into the TLS material for the client side of the handshake.
TMaterialTLS MaterialDoCliente() {
  TConteudoPKCS12 p = AbrirPKCS12(LerArquivoBinario(PKI("client-aes.pfx")), teste::kSenha, "client-aes.pfx");
  TMaterialTLS m;
  m.Certificado = std::move(p.Certificado);
  m.Chave = std::move(p.Chave);
  m.Cadeia = std::move(p.Cadeia);
  return m;
}

// The program's store plus the test PKI files named (the root makes the test chain trusted).
std::shared_ptr<const TArmazemConfianca> ArmazemCom(std::initializer_list<const char*> arquivos,
                                                    bool padrao = true) {
  // With padrao false, only the listed files are in the store. This is how the tests show that an
  // intermediate alone is not an anchor.
  auto a = std::make_shared<TArmazemConfianca>();
  if (padrao) a->AdicionarArmazem(*TArmazemConfianca::Padrao());
  for (const char* f : arquivos) a->AdicionarArquivo(PKI(f));
  return a;
}

// One server setup and the facts that must be recorded for it. A null Armazem is handed to the
// transport as is.
struct TCaso {
  const char* Nome;
  TSimuladorSefaz::TOpcoes Servidor;
  std::shared_ptr<const TArmazemConfianca> Armazem;
  bool Verificado;
  const char* Motivo;    // start of the reason; null when verified
  const char* Fraqueza;  // expected among the weaknesses; null = none
};

// Cases with one expected outcome each: the default chain with its root trusted verifies; without
// a store the issuer is unknown; expired and wrong-name certificates fail; a server sending only
// its leaf verifies when the intermediate is in the store, but not with the intermediate alone;
// and 1024-bit DH fails and is also listed as a weakness.
std::vector<TCaso> Casos() {
  return {
      {"cadeia confiavel (raiz de teste no armazem)", {}, ArmazemCom({"root.crt"}), true, nullptr, nullptr},
      {"emissor desconhecido", {}, nullptr, false, "emissor desconhecido", nullptr},
      {"vencido",
       {.Certificado = "server-vencido-chain.pem"},
       ArmazemCom({"root.crt"}),
       false,
       "vencido",
       nullptr},
      {"nome errado",
       {.Certificado = "server-nome-errado-chain.pem"},
       ArmazemCom({"root.crt"}),
       false,
       "nome não confere",
       nullptr},
      {"intermediaria fora do handshake mas no armazem",
       {.Certificado = "server.crt"},
       ArmazemCom({"root.crt", "inter.crt"}),
       true,
       nullptr,
       nullptr},
      {"intermediaria sozinha nao e ancora",
       {.Certificado = "server.crt"},
       ArmazemCom({"inter.crt"}, false),
       false,
       "emissor desconhecido",
       nullptr},
      {"DH de 1024 bits",
       {.Dhe1024 = true},
       ArmazemCom({"root.crt"}),
       false,
       "DH de 1024 bits",
       "DH de 1024 bits"},
  };
}

class ConfiancaServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    FMaterial = MaterialDoCliente();
    // A settings file of the test's own (absent unless written): the user's must not leak in.
    FConfiguracoes = FPasta.Caminho() / "internet-settings.ini";
  }

  // Builds a new transport for each call. It points at the test's own settings file, the client
  // material and the case's store. estrito turns strict verification on, and the URL is the
  // simulator's status endpoint.
  std::unique_ptr<THTTPReqResp> Soap(const TSimuladorSefaz& sim, const TCaso& c, bool estrito) {
    auto t = std::make_unique<THTTPReqResp>();
    t->Transporte().SetArquivoConfiguracoes(FConfiguracoes);
    t->Transporte().SetMaterialTLS(&FMaterial);
    t->Transporte().SetArmazemConfianca(c.Armazem);
    t->Transporte().SetVerificarServidor(estrito);
    t->SetSoapAction(kAcao);
    t->SetContentType("application/soap+xml; charset=utf-8; action=\"" + kAcao + "\"");
    t->SetURL(sim.Url("/ws/NFeStatusServico4.asmx"));
    return t;
  }

  teste::TPastaTemporaria FPasta;
  TMaterialTLS FMaterial;
  std::filesystem::path FConfiguracoes;
};

// Compares the recorded server facts with a case. It checks that the server was evaluated, the
// verdict, the reason prefix (or an empty reason), the expected weakness (or none), and the
// certificate's issuer, subject and validity. rfind(x, 0) == 0 is a starts-with test.
void ConferirFatos(const TConfiancaServidor& s, const TCaso& c) {
  EXPECT_TRUE(s.Avaliado);
  EXPECT_EQ(s.Verificado, c.Verificado) << s.Motivo;
  if (c.Motivo) {
    EXPECT_EQ(s.Motivo.rfind(c.Motivo, 0), 0u) << s.Motivo;
  } else {
    EXPECT_EQ(s.Motivo, "");
  }
  if (c.Fraqueza) {
    EXPECT_NE(std::find(s.Fraquezas.begin(), s.Fraquezas.end(), c.Fraqueza), s.Fraquezas.end());
  } else {
    EXPECT_TRUE(s.Fraquezas.empty()) << s.Fraquezas.front();
  }
  // The server certificate's facts, whatever the verdict.
  EXPECT_NE(s.Emissor.find("CN=AC TESTE RFB"), std::string::npos) << s.Emissor;
  EXPECT_NE(s.Sujeito.find("O=Quorel Teste"), std::string::npos) << s.Sujeito;
  // A UTC timestamp in the form of the trailing example has 20 characters.
  EXPECT_EQ(s.Validade.size(), 20u) << s.Validade;  // 2027-12-13T10:00:00Z
}

// Without strict mode, every case, proven or not, gets the status answer and Recusado stays false,
// while the facts still hold the verdict.
TEST_F(ConfiancaServidor, EveryPostRecordsWhatTheServerProvedAndStillSucceeds) {
  for (const TCaso& c : Casos()) {
    SCOPED_TRACE(c.Nome);
    TSimuladorSefaz sim(c.Servidor);
    auto t = Soap(sim, c, false);
    std::string resp;
    ASSERT_NO_THROW(t->Execute(kEnvelope, resp));
    EXPECT_NE(resp.find("<cStat>107</cStat>"), std::string::npos);
    const TFatosTransporte& f = t->Transporte().UltimosFatos();
    EXPECT_FALSE(f.Servidor.Recusado);
    ConferirFatos(f.Servidor, c);
  }
}

// In strict mode, a verified server receives exactly one request. An unverified one makes Execute
// raise ESOAPHTTPException carrying the facts, with a message that starts with the fixed text plus
// the reason, and the simulator must have received nothing.
TEST_F(ConfiancaServidor, StrictModeRefusesAnUnprovenServerBeforeTheRequest) {
  for (const TCaso& c : Casos()) {
    SCOPED_TRACE(c.Nome);
    TSimuladorSefaz sim(c.Servidor);
    auto t = Soap(sim, c, true);
    std::string resp;
    try {
      t->Execute(kEnvelope, resp);
      EXPECT_TRUE(c.Verificado) << "unproven server accepted in strict mode";
      EXPECT_FALSE(t->Transporte().UltimosFatos().Servidor.Recusado);
      EXPECT_EQ(sim.Requisicoes().size(), 1u);
    } catch (const ESOAPHTTPException& e) {
      EXPECT_FALSE(c.Verificado) << e.what();
      ASSERT_NE(FatosTransporte(e), nullptr) << e.what();
      const TConfiancaServidor& s = FatosTransporte(e)->Servidor;
      EXPECT_TRUE(s.Recusado);
      ConferirFatos(s, c);
      EXPECT_EQ(std::string(e.what()).rfind("Servidor não comprovou sua identidade: " + s.Motivo, 0), 0u)
          << e.what();
      EXPECT_TRUE(sim.Requisicoes().empty()) << "the request went out to a refused server";
    }
  }
}

// The strict setting may also come from the internet settings file.
TEST_F(ConfiancaServidor, StrictModeFromTheInternetSettings) {
  {
    // The inner block ends c after Gravar, before the transport reads the file.
    TConfiguracoesInternet c(FConfiguracoes);
    c.SetVerificarServidor(true);
    c.Gravar();
  }
  TSimuladorSefaz sim;
  const TCaso caso{"padrao", {}, nullptr, false, "emissor desconhecido", nullptr};
  // Strict is passed as false here, so the refusal can only come from the settings file. With no
  // store, the default server's issuer is unknown.
  auto t = Soap(sim, caso, false);
  std::string resp;
  EXPECT_THROW(t->Execute(kEnvelope, resp), ESOAPHTTPException);
  EXPECT_TRUE(t->Transporte().UltimosFatos().Servidor.Recusado);
  EXPECT_TRUE(sim.Requisicoes().empty());
}

// Upper-case hex SHA-256 fingerprint, two digits per byte with the high nibble first; for example,
// byte 0xA7 gives "A7". Returns empty if the digest fails.
std::string Impressao(X509* c) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (X509_digest(c, EVP_sha256(), md, &n) != 1) return {};
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (unsigned int i = 0; i < n; ++i) r += {hex[md[i] >> 4], hex[md[i] & 15]};
  return r;
}

// Collects certificates until PEM_read_bio_X509 returns null, at the end of the text or at a block
// it cannot read.
std::vector<UniqueX509> CertificadosDoPem(std::string_view pem) {
  std::vector<UniqueX509> r;
  UniqueBIO bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  while (X509* c = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) r.emplace_back(c);
  return r;
}

// A damaged or swapped certificate file, or a bundle built from other files, fails here.
TEST(CertificadosICPBrasil, EveryShippedFileMatchesTheManifestFingerprint) {
  const std::filesystem::path pasta = std::filesystem::path(QUOREL_SOURCE_DIR) / "resources" / "icp-brasil";
  std::ifstream manifesto(pasta / "MANIFEST.tsv");
  ASSERT_TRUE(manifesto) << pasta;
  std::map<std::string, std::string> esperado;  // fingerprint -> file
  std::size_t linhas = 0;
  std::string linha;
  // The first line is a header and is skipped.
  std::getline(manifesto, linha);  // header
  while (std::getline(manifesto, linha)) {
    // Each row is tab-separated into file, subject, issuer, validity and fingerprint. Only the
    // file and the fingerprint are used.
    std::istringstream campos(linha);
    std::string arquivo, sujeito, emissor, validade, impressao;
    std::getline(campos, arquivo, '\t');
    std::getline(campos, sujeito, '\t');
    std::getline(campos, emissor, '\t');
    std::getline(campos, validade, '\t');
    std::getline(campos, impressao, '\t');
    SCOPED_TRACE(arquivo);
    std::ifstream f(pasta / arquivo);
    ASSERT_TRUE(f) << "missing";
    std::stringstream pem;
    pem << f.rdbuf();
    const auto certs = CertificadosDoPem(pem.str());
    ASSERT_EQ(certs.size(), 1u);
    EXPECT_EQ(Impressao(certs[0].get()), impressao);
    // Keyed by fingerprint, so two rows holding the same certificate collapse into one entry. That
    // is why there are 177 rows but 175 keys.
    esperado[impressao] = arquivo;
    ++linhas;
  }
  // 177 files; two certificates come twice under different names (AC REDE BRASIL v5, AC CERTIFICA
  // ANAPOLIS v5), as in the reference set.
  EXPECT_EQ(linhas, 177u);
  EXPECT_EQ(esperado.size(), 175u);
  std::size_t pems = 0;
  // Counts the .pem files. A file that is present but missing from the manifest makes this count
  // exceed the number of rows.
  for (const auto& e : std::filesystem::directory_iterator(pasta)) pems += e.path().extension() == ".pem";
  EXPECT_EQ(pems, linhas) << "a certificate file that the manifest does not list";

  // The embedded DER set must have one entry per manifest row, and each entry must parse and match
  // a listed fingerprint. The ICPBrasil store must hold the same number.
  const auto embutidos = TArmazemConfianca::CertificadosICPBrasil();
  EXPECT_EQ(embutidos.size(), linhas);
  for (const std::string_view der : embutidos) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    const UniqueX509 c(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    ASSERT_TRUE(c) << "an embedded certificate does not parse";
    const std::string i = Impressao(c.get());
    EXPECT_EQ(esperado.count(i), 1u) << "embedded certificate not in the manifest: " << i;
  }
  EXPECT_EQ(TArmazemConfianca::ICPBrasil()->Quantidade(), linhas);
}

// The user's certificate: the test PKI's chains to its own root, never to ICP-Brasil's.
TEST(CertificadosICPBrasil, ATestCertificateDoesNotChainToIcpBrasil) {
  const UniqueX509 cliente = teste::LerCertificadoPEM(PKI("client.crt"));
  const UniqueX509 inter = teste::LerCertificadoPEM(PKI("inter.crt"));
  UniquePilhaX509Emprestada cadeia(sk_X509_new_null());
  ASSERT_EQ(sk_X509_push(cadeia.get(), inter.get()), 1);
  // The same certificate and intermediate do chain to a store holding only the test root, so the
  // failure against ICP-Brasil comes from the anchor, not the chain.
  EXPECT_FALSE(TArmazemConfianca::ICPBrasil()->Encadeia(cliente.get(), cadeia.get()));
  EXPECT_TRUE(ArmazemCom({"root.crt"}, false)->Encadeia(cliente.get(), cadeia.get()));
}

}  // namespace
}  // namespace quorel
