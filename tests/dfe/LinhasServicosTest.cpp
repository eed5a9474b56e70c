// The status rows of an address table as `servicos` lists them: a UF's own section, one that points
// at its authoriser's ("Usar", followed once as the calls follow it), shared sections, the newest
// version, where each URL comes from and when it was last confirmed, and a user's file without
// those keys.
#include "dfe/LinhasServicos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorel {
namespace {

using enum TdoxTipoAmbiente;

constexpr const char* kTabela =
    "[NFe_SP_P]\r\n"
    "NfeStatusServico_3.10=https://sp/old\r\n"
    "Fonte.NfeStatusServico_3.10=lista:velha\r\n"
    "NfeStatusServico_4.00=https://sp/nfe4\r\n"
    "Fonte.NfeStatusServico_4.00=wsdl:captura\r\n"
    "Confirmado.NfeStatusServico_4.00=2025-04-15\r\n"
    "NfeAutorizacao_4.00=https://sp/autorizacao\r\n"
    "\r\n"
    "[NFe_AC_P]\r\nUsar=NFe_SVRS_P\r\n"
    "[nfe_ac_h]\r\nUsar=NFe_SVRS_H\r\n"   // letter case of section names does not matter
    "[NFe_MG_P]\r\n"                      // a UF the table does not serve
    "[NFe_RR_P]\r\nUsar=NFe_Falta_P\r\n"  // points at nothing
    "[NFe_AP_P]\r\nUsar=NFe_AC_P\r\n"     // a second redirection is not followed
    "[NFCe_SP_P]\r\nNfeStatusServico_4.00=https://sp/nfce4\r\n"  // another model of the same file
    "[NFe_SVRS_P]\r\n"
    "NfeStatusServico_4.00=https://svrs/nfe4\r\n"
    "Fonte.NfeStatusServico_4.00=lista:sefaz/endpoints.csv\r\n"
    "[NFe_SVRS_H]\r\n"
    "NfeStatusServico_4.00=https://svrs-h/nfe4\r\n"  // a user's file: no source, no date
    "[NFe_SVC-AN_P]\r\n"
    "NfeStatusServico_4.00=https://svc-an/nfe4\r\n";

TEST(LinhasServicos, RowsFollowTheTableAsTheCallsDo) {
  TMemIni tabela;
  tabela.Carregar(kTabela);
  struct Esperada {
    const char* local;
    TdoxTipoAmbiente ambiente;
    const char* autorizador;
    const char* versao;
    const char* url;
    const char* fonte;
    const char* confirmado;
    bool uf;
  };
  const Esperada esperadas[] = {
      {"SP", taProducao, "SP", "4.00", "https://sp/nfe4", "wsdl:captura", "2025-04-15", true},
      {"AC", taProducao, "SVRS", "4.00", "https://svrs/nfe4", "lista:sefaz/endpoints.csv", "", true},
      {"AC", taHomologacao, "SVRS", "4.00", "https://svrs-h/nfe4", "", "", true},
      {"SVRS", taProducao, "SVRS", "4.00", "https://svrs/nfe4", "lista:sefaz/endpoints.csv", "", false},
      {"SVRS", taHomologacao, "SVRS", "4.00", "https://svrs-h/nfe4", "", "", false},
      {"SVC-AN", taProducao, "SVC-AN", "4.00", "https://svc-an/nfe4", "", "", false},
  };
  const std::vector<TLinhaServico> linhas = LinhasDeStatus(tabela, "NFe");
  ASSERT_EQ(linhas.size(), std::size(esperadas));
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const TLinhaServico& l = linhas[i];
    const Esperada& e = esperadas[i];
    SCOPED_TRACE(std::string(e.local) + (e.ambiente == taProducao ? " P" : " H"));
    EXPECT_EQ(l.Familia, "NFe");
    EXPECT_EQ(l.Local, e.local);
    EXPECT_EQ(l.Ambiente, e.ambiente);
    EXPECT_EQ(l.Autorizador, e.autorizador);
    EXPECT_EQ(l.Servico, "NfeStatusServico");
    EXPECT_EQ(l.Versao, e.versao);
    EXPECT_EQ(l.URL, e.url);
    EXPECT_EQ(l.Fonte, e.fonte);
    EXPECT_EQ(l.Confirmado, e.confirmado);
    EXPECT_EQ(l.EhUF(), e.uf);
  }
  const std::vector<TLinhaServico> nfce = LinhasDeStatus(tabela, "NFCe");
  ASSERT_EQ(nfce.size(), 1u);
  EXPECT_EQ(nfce[0].URL, "https://sp/nfce4");
  EXPECT_TRUE(LinhasDeStatus(tabela, "CTe").empty());
}

TEST(LinhasServicos, WsdlAddress) {
  EXPECT_EQ(EnderecoDoWsdl("https://h/ws/NFeStatusServico4.asmx"),
            "https://h/ws/NFeStatusServico4.asmx?wsdl");
  EXPECT_EQ(EnderecoDoWsdl("https://h/ws/s?x=1"), "https://h/ws/s?x=1&wsdl");
  EXPECT_EQ(EnderecoDoWsdl("https://h/ws/s#parte"), "https://h/ws/s?wsdl");
}

}  // namespace
}  // namespace quorel
