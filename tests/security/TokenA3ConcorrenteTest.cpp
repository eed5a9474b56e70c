// One SoftHSM2 token used by many components at once, as the panorama and the one-UF concurrent run
// use it: each thread has its own facade, signs on the token and posts with the token's key to the
// local simulator while another thread keeps listing the store. One process per case (ctest): the
// token's login and the PIN list live for the whole process.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "security/TArmazemCertificados.h"
#include "security/TCertificadosComPIN.h"
#include "security/TDFeCapicom.h"
#include "security/TDFeSSL.h"
#include "tests/support/DocumentoAssinatura.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel {
namespace {

using teste::TSimuladorSefaz;

constexpr int kFachadas = 8;
constexpr int kRodadas = 3;

const std::string kAcao = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";
const std::string kEnvelope =
    R"(<?xml version="1.0" encoding="UTF-8"?><soap12:Envelope xmlns:soap12="http://www.w3.org/2003/05/soap-envelope"><soap12:Body><nfeDadosMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"><consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>)";
const std::string kNFe = teste::DocumentoNFe("<ide><cUF>35</cUF></ide>");

class TokenConcorrente : public ::testing::Test {
 protected:
  void SetUp() override {
    teste::FusoDeSaoPaulo();
    teste::UsarTokenDoPKI();
    setenv("XDG_CONFIG_HOME", FPasta.Arquivo("config").c_str(), 1);
  }

  TOpcoesArmazem Opcoes() const { return {FPasta.Arquivo("certificados"), teste::kModuloSoftHSM, true}; }

  // Runs f on kFachadas threads at once, each with its own facade over the token, while one more
  // thread lists the store again and again; the errors they raised.
  std::vector<std::string> EmParalelo(const char* senha, const std::function<void(TDFeSSL&)>& f) {
    std::mutex trava;
    std::vector<std::string> erros;
    auto anotar = [&](const std::string& e) {
      const std::lock_guard g(trava);
      erros.push_back(e);
    };
    std::atomic<bool> fim{false};
    std::thread listador([&] {
      TArmazemCertificados armazem(Opcoes());
      try {
        while (!fim)
          if (armazem.Listar().size() != 1) anotar("a listagem não achou o certificado do token");
      } catch (const std::exception& e) {
        anotar(std::string("listagem: ") + e.what());
      }
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < kFachadas; ++i)
      threads.emplace_back([&] {
        try {
          TDFeSSL ssl;
          ssl.SetSSLLib(TSSLLib::libCapicomSoap);
          dynamic_cast<TDFeCapicom&>(ssl.SSLClass()).SetOpcoesArmazem(Opcoes());
          ssl.SetNumeroSerie(teste::kSerieToken);
          ssl.SetSenha(senha);
          ssl.SetTimeOut(20000);
          f(ssl);
        } catch (const std::exception& e) {
          anotar(e.what());
        }
      });
    for (auto& t : threads) t.join();
    fim = true;
    listador.join();
    return erros;
  }

  teste::TPastaTemporaria FPasta;
};

TEST_F(TokenConcorrente, ManyFacadesSignAndPostAtOnceWithOneLogin) {
  TSimuladorSefaz sim;
  std::atomic<int> assinados{0};
  const auto erros = EmParalelo(teste::kPIN, [&](TDFeSSL& ssl) {
    for (int r = 0; r < kRodadas; ++r) {
      const std::string assinado = ssl.Assinar(kNFe, "NFe", "infNFe");
      std::string msg;
      if (!ssl.VerificarAssinatura(assinado, msg, "infNFe")) throw std::runtime_error("assinatura: " + msg);
      ++assinados;
      const std::string resposta = ssl.Enviar(kEnvelope, sim.Url(), kAcao);
      if (resposta.find("<cStat>107</cStat>") == std::string::npos)
        throw std::runtime_error("resposta: " + resposta);
    }
  });
  for (const auto& e : erros) ADD_FAILURE() << e;
  EXPECT_EQ(assinados, kFachadas * kRodadas);
  const auto pedidos = sim.Requisicoes();
  ASSERT_EQ(pedidos.size(), static_cast<std::size_t>(kFachadas * kRodadas));
  for (const auto& p : pedidos) EXPECT_NE(p.SujeitoCliente.find("CN=EMPRESA TOKEN LTDA"), std::string::npos);
  EXPECT_EQ(CertificadosComPIN().Texto(), std::string(teste::kSerieToken) + ",");
}

// Real tokens lock after a few wrong tries: however many components ask at once, a wrong PIN reaches
// the token once and every other load is refused without sending it.
TEST_F(TokenConcorrente, AWrongPinReachesTheTokenOnceWhateverTheConcurrency) {
  const auto erros = EmParalelo("9999", [](TDFeSSL& ssl) { ssl.CarregarCertificado(); });
  const std::string prefixo = std::string("Erro ao ler Chave do certificado: ") + teste::kSerieToken + "\r\n";
  int enviado = 0, recusado = 0;
  for (const std::string& linha : erros) {
    if (linha == prefixo + "PIN incorreto")
      ++enviado;
    else if (linha == prefixo + "PIN incorreto (já recusado pelo token; não foi enviado de novo)")
      ++recusado;
    else
      ADD_FAILURE() << linha;
  }
  EXPECT_EQ(enviado, 1);
  EXPECT_EQ(recusado, kFachadas - 1);
  EXPECT_EQ(CertificadosComPIN().Texto(), "");
}

}  // namespace
}  // namespace quorel
