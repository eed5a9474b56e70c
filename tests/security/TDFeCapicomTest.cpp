#include "security/TDFeCapicom.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "security/TDFeCapicomSoap.h"
#include "security/TDFeSSL.h"
#include "tests/support/InteracaoRoteirizada.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel {
namespace {

using teste::PKI;
namespace fs = std::filesystem;

// A facade with the configured back end over a store folder of its own (no tokens).
class Capicom : public ::testing::Test {
 protected:
  void SetUp() override {
    teste::FusoDeSaoPaulo();
    FSSL.SetSSLLib(TSSLLib::libCapicomSoap);
    BackEnd().SetOpcoesArmazem({FPasta.Arquivo("certificados"), "", false});
  }
  TDFeCapicom& BackEnd() { return dynamic_cast<TDFeCapicom&>(FSSL.SSLClass()); }
  TArmazemCertificados Armazem() { return TArmazemCertificados(BackEnd().OpcoesArmazem()); }

  template <typename F>
  static std::string Erro(F&& f) {
    try {
      f();
    } catch (const EZeltDFeException& e) {
      return e.what();
    }
    return "(nenhum erro)";
  }

  teste::TPastaTemporaria FPasta;
  TDFeSSL FSSL;
};

TEST_F(Capicom, FabricaEscolheOBackEndPeloSSLLib) {
  EXPECT_NE(dynamic_cast<TDFeCapicomSoap*>(&FSSL.SSLClass()), nullptr);
  FSSL.SetSSLLib(TSSLLib::libCapicom);
  EXPECT_EQ(FSSL.SSLClass().NomeClasse(), "TDFeCapicom");
}

TEST_F(Capicom, SemFonteDeCertificado) {
  EXPECT_EQ(Erro([&] { FSSL.CertDataVenc(); }), "Número de Série do Certificado Digital não especificado !");
  FSSL.SetDadosPFX(LerArquivoBinario(PKI("client-aes.pfx")));
  EXPECT_EQ(Erro([&] { FSSL.CertNumeroSerie(); }),
            "TDFeCapicom não suporta carga de Certificado por DadosPFX.\r\nUtilize \"NumeroSerie\" ou "
            "\"ArquivoPFX\"");
  EXPECT_FALSE(FSSL.CertificadoLido());
  EXPECT_EQ(FSSL.CertTipo(), TSSLTipoCertificado::tpcA1);
}

// This program does not link the signing library (assinatura/), as quorel-status does not: the XML
// engines say so, before any key is opened (the wrong password here is never tried).
TEST_F(Capicom, SemBibliotecaDeAssinaturaAsOperacoesXmlDizemPorQue) {
  FSSL.SetArquivoPFX(PKI("client-aes.pfx"));
  FSSL.SetSenha("senha errada");
  std::string msg;
  const struct {
    const char* nome;
    std::function<void()> operacao;
  } casos[] = {
      {"Assinar", [&] { FSSL.Assinar("<NFe><infNFe Id=\"NFe1\"/></NFe>", "NFe", "infNFe"); }},
      {"Validar", [&] { FSSL.Validar("<a/>", PKI("client.crt"), msg); }},
      {"VerificarAssinatura", [&] { FSSL.VerificarAssinatura("<a/>", msg); }},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Erro(c.operacao), "Assinatura e validação de XML não disponíveis neste programa") << c.nome;
  }
  EXPECT_FALSE(FSSL.CertificadoLido());
}

TEST_F(Capicom, ArquivoPFXComSenha) {
  FSSL.SetArquivoPFX(PKI("client-legacy.pfx"));
  FSSL.SetSenha(teste::kSenha);
  EXPECT_EQ(FSSL.CertNumeroSerie(), teste::kSerieCliente);
  EXPECT_TRUE(FSSL.CertificadoLido());
  EXPECT_EQ(FSSL.CertSubjectName(), teste::kSubjectCliente);
  EXPECT_EQ(FSSL.CertIssuerName(), teste::kIssuerTeste);
  EXPECT_EQ(FSSL.CertRazaoSocial(), "EMPRESA MODELO LTDA");
  EXPECT_EQ(FSSL.CertCertificadora(), "AC TESTE");
  EXPECT_EQ(FSSL.CertCNPJ(), "12345678000195");
  EXPECT_EQ(FSSL.CertTipo(), TSSLTipoCertificado::tpcA1);

  const TMaterialTLS* m = FSSL.SSLClass().MaterialTLS();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(X509_check_private_key(m->Certificado.get(), m->Chave.get()), 1);
  EXPECT_EQ(FSSL.SSLClass().MaterialTLS(), m);  // unlocked once per load

  FSSL.SetSenha("outra");  // unloads; the next read loads again and meets the wrong password
  EXPECT_FALSE(FSSL.CertificadoLido());
  EXPECT_EQ(Erro([&] { FSSL.CertDataVenc(); }),
            "Senha incorreta para o Certificado Digital: " + PKI("client-legacy.pfx"));
  EXPECT_FALSE(FSSL.CertificadoLido());
  EXPECT_EQ(BackEnd().Certificado(), nullptr);
}

TEST_F(Capicom, CertificadoVencidoLeADataPassada) {
  FSSL.SetArquivoPFX(PKI("expired.pfx"));
  FSSL.SetSenha(teste::kSenha);
  EXPECT_EQ(FSSL.CertDataVenc(), TDataHora::De(2023, 12, 31, 21, 0, 0));
  EXPECT_EQ(FSSL.CertRazaoSocial(), "EMPRESA VENCIDA LTDA");
}

// An alphanumeric CNPJ from the store to what the chain and the document check read of it.
TEST_F(Capicom, CNPJAlfanumericoDoArmazemAoDocumento) {
  Armazem().ImportarPFX(PKI("alfa.pfx"), teste::kSenha);
  FSSL.SetNumeroSerie("4A1FA035");
  EXPECT_EQ(FSSL.CertCNPJ(), "12ABC34501DE35");
  EXPECT_EQ(FSSL.CertRazaoSocial(), "EMPRESA ALFA LTDA");
  EXPECT_NO_THROW(FSSL.ValidarCNPJCertificado("12.ABC.345/01FG-40"));  // same root, another branch
  EXPECT_EQ(Erro([&] { FSSL.ValidarCNPJCertificado("11.222.333/0001-81"); }),
            "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

TEST_F(Capicom, NumeroDeSerieNoArmazem) {
  Armazem().ImportarPFX(PKI("client-aes.pfx"), teste::kSenha);

  FSSL.SetNumeroSerie("0e 0e 0e 01");
  EXPECT_EQ(Erro([&] { FSSL.CarregarCertificado(); }), "Certificado Digital não encontrado!");
  EXPECT_FALSE(FSSL.CertificadoLido());
  EXPECT_EQ(BackEnd().Certificado(), nullptr);

  FSSL.SetNumeroSerie("00a1b2c3d4e5f60718293a4b5c6d7e8f");  // typed in lower case
  EXPECT_EQ(FSSL.CertCNPJ(), "12345678000195");
  EXPECT_TRUE(FSSL.CertificadoLido());

  // A second load with the same serial only marks it as read: the store is not searched again.
  fs::remove_all(FPasta.Caminho() / "certificados");
  const TCertificadoCarregado* antes = BackEnd().Certificado();
  FSSL.CarregarCertificado();
  EXPECT_EQ(BackEnd().Certificado(), antes);
  EXPECT_TRUE(FSSL.CertificadoLido());
}

TEST_F(Capicom, ChaveDoArmazemUsaSenhaConfiguradaOuPedeASenha) {
  Armazem().ImportarPFX(PKI("client-3des.pfx"), teste::kSenha);
  FSSL.SetNumeroSerie(teste::kSerieCliente);
  EXPECT_EQ(FSSL.CertRazaoSocial(), "EMPRESA MODELO LTDA");  // facts need no password

  auto pessoa = std::make_shared<teste::TInteracaoRoteirizada>(
      std::deque<std::optional<std::string>>{"errada", teste::kSenha});
  FSSL.SetInteracao(pessoa);
  EXPECT_THROW(FSSL.SSLClass().MaterialTLS(), ESenhaCertificadoIncorreta);
  EXPECT_NE(FSSL.SSLClass().MaterialTLS(), nullptr);
  ASSERT_EQ(pessoa->Pedidos().size(), 2u);
  EXPECT_EQ(pessoa->Pedidos()[0].NumeroSerie, teste::kSerieCliente);

  FSSL.SetSenha(teste::kSenha);  // a configured password is used without asking
  EXPECT_NE(FSSL.SSLClass().MaterialTLS(), nullptr);
  EXPECT_EQ(pessoa->Pedidos().size(), 2u);

  // A cancelled prompt fails the key's use with a clear message, not a wrong-password one.
  FSSL.SetSenha("");
  FSSL.DescarregarCertificado();
  pessoa->Responder(std::nullopt);
  EXPECT_EQ(Erro([&] { FSSL.SSLClass().MaterialTLS(); }),
            "Senha do Certificado Digital não informada: operação cancelada pelo usuário.");
  EXPECT_EQ(pessoa->Pedidos().size(), 3u);
}

TEST_F(Capicom, SelecionarCertificadoPeloSeletor) {
  EXPECT_EQ(Erro([&] { FSSL.SelecionarCertificado(); }),
            "\"SelecionarCertificado\" não suportado em: TDFeCapicomSoap");

  FSSL.SetArquivoPFX(PKI("client2.pfx"));
  FSSL.SetSenha(teste::kSenha);
  ASSERT_EQ(FSSL.CertNumeroSerie(), "3C0FFEE2");

  // Cancelling returns empty and keeps what was loaded.
  auto pessoa = std::make_shared<teste::TInteracaoRoteirizada>();
  FSSL.SetInteracao(pessoa);
  EXPECT_EQ(FSSL.SelecionarCertificado(), "");
  EXPECT_EQ(pessoa->Selecoes(), 1);
  EXPECT_TRUE(FSSL.CertificadoLido());
  EXPECT_EQ(FSSL.CertNumeroSerie(), "3C0FFEE2");

  // The picker may import a PFX into the store and choose it.
  pessoa->Seletor = [](TArmazemCertificados& armazem) {
    EXPECT_TRUE(armazem.Listar().empty());
    const TItemArmazem novo = armazem.ImportarPFX(PKI("client-aes.pfx"), teste::kSenha);
    EXPECT_EQ(armazem.Listar().size(), 1u);
    return novo.NumeroSerie;
  };
  EXPECT_EQ(FSSL.SelecionarCertificado(), teste::kSerieCliente);
  EXPECT_EQ(FSSL.NumeroSerie(), teste::kSerieCliente);
  EXPECT_TRUE(FSSL.CertificadoLido());
  EXPECT_EQ(FSSL.CertCNPJ(), "12345678000195");
}

}  // namespace
}  // namespace quorel
