// The embedded service tables against the endpoint lists they were generated from: every UF of every
// family answers, in both environments and today's versions, with its authoriser's status URL and, where
// the list says how that authoriser is asked, with that.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "dfe/LinhasServicos.h"
#include "dfe/TZeltBPe.h"
#include "dfe/TZeltCTe.h"
#include "dfe/TZeltDCe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNF3e.h"
#include "dfe/TZeltNFCom.h"
#include "dfe/TZeltNFe.h"
#include "dfe/TabelaServicos.h"
#include "dfe/Wsdl.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"

#include <unistd.h>

namespace quorel {
namespace {

namespace fs = std::filesystem;
using enum TdoxTipoAmbiente;

const std::string kDados = std::string(QUOREL_SOURCE_DIR) + "/tools/dados/";
const std::string kSchemas = std::string(QUOREL_BINARY_DIR) + "/bin/Schemas/";

std::vector<std::vector<std::string>> LerCsv(const std::string& arquivo) {
  std::ifstream f(arquivo);
  EXPECT_TRUE(f) << arquivo;
  std::vector<std::vector<std::string>> linhas;
  std::string linha;
  std::getline(f, linha);  // header
  while (std::getline(f, linha)) {
    if (linha.empty()) continue;
    std::vector<std::string> campos;
    std::istringstream s(linha);
    for (std::string campo; std::getline(s, campo, ',');) campos.push_back(campo);
    linhas.push_back(std::move(campos));
  }
  return linhas;
}

// The rows of every list whose name starts so ("endpoints" reads endpoints*.csv), as the generator does.
std::vector<std::vector<std::string>> LerListas(const std::string& prefixo) {
  std::vector<std::vector<std::string>> linhas;
  for (const auto& e : fs::directory_iterator(kDados)) {
    const std::string nome = e.path().filename().string();
    if (!nome.starts_with(prefixo) || !nome.ends_with(".csv")) continue;
    for (auto& l : LerCsv(e.path().string())) linhas.push_back(std::move(l));
  }
  return linhas;
}

// (family, authoriser, environment, version) -> the URLs the list gives.
using Enderecos =
    std::map<std::tuple<std::string, std::string, std::string, std::string>, std::set<std::string>>;

Enderecos LerEnderecos() {
  Enderecos e;
  for (const auto& c : LerListas("endpoints")) e[{c.at(0), c.at(2), c.at(3), c.at(5)}].insert(c.at(6));
  return e;
}

// One family's component, re-aimed per UF, environment and version.
struct Verificador {
  std::string modelo;  // the table's model name, for messages
  std::vector<std::string> versoes;
  std::function<void(const std::string& uf, TdoxTipoAmbiente amb, const std::string& versao)> configurar;
  std::function<std::string(double& versao)> ler;
};

class TabelasEmbutidas : public ::testing::Test {
 protected:
  void SetUp() override {
    // No file beside the program: the embedded tables answer.
    for (TZeltDFe* c : std::initializer_list<TZeltDFe*>{&FNFe, &FNFCe, &FCTe, &FCTeOS, &FMDFe})
      c->Configuracoes().Arquivos().SetIniServicos(FPasta.Arquivo("sem-tabela.ini"));
    FNFe.Configuracoes().Arquivos().SetPathSchemas(kSchemas + "NFe/");
    FNFCe.Configuracoes().Arquivos().SetPathSchemas(kSchemas + "NFe/");
    FNFCe.Configuracoes().Geral().SetModeloDF(TdoxModeloDF::moNFCe);
    FCTe.Configuracoes().Arquivos().SetPathSchemas(kSchemas + "CTe/");
    FCTeOS.Configuracoes().Arquivos().SetPathSchemas(kSchemas + "CTe/");
    FCTeOS.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    FMDFe.Configuracoes().Arquivos().SetPathSchemas(kSchemas + "MDFe/");
    for (TZeltDFe* c : std::initializer_list<TZeltDFe*>{&FNFCom, &FNF3e, &FBPe, &FDCe}) {
      c->Configuracoes().Arquivos().SetIniServicos(FPasta.Arquivo("sem-tabela.ini"));
      c->Configuracoes().Arquivos().SetPathSchemas(kSchemas + c->GetNomeModeloDFe() + "/");
    }
  }

  template <class T>
  static void Mirar(T& c, const std::string& uf, TdoxTipoAmbiente amb) {
    c.Configuracoes().WebServices().SetUF(uf);
    c.Configuracoes().WebServices().SetAmbiente(amb);
    ASSERT_EQ(c.Configuracoes().WebServices().UF(), uf);
  }

  // Versions newest first, each with the configuration value that selects it.
  template <class TComponente, class TVersao, class TLayOut>
  static Verificador Criar(TComponente& c, const char* modelo,
                           std::vector<std::pair<std::string, TVersao>> versoes, TLayOut layout) {
    Verificador v{modelo, {}, {}, {}};
    for (const auto& par : versoes) v.versoes.push_back(par.first);
    v.configurar = [&c, versoes](const std::string& uf, TdoxTipoAmbiente amb, const std::string& versao) {
      Mirar(c, uf, amb);
      for (const auto& [texto, valor] : versoes)
        if (texto == versao) c.Configuracoes().Geral().SetVersaoDF(valor);
    };
    v.ler = [&c, layout](double& versao) {
      std::string url;
      c.LerServicoDeParams(layout, versao, url);
      return url;
    };
    return v;
  }

  teste::TPastaTemporaria FPasta;
  TZeltNFe FNFe, FNFCe;
  TZeltCTe FCTe, FCTeOS;
  TZeltMDFe FMDFe;
  TZeltNFCom FNFCom;
  TZeltNF3e FNF3e;
  TZeltBPe FBPe;
  TZeltDCe FDCe;
};

TEST_F(TabelasEmbutidas, EveryUFReachesItsAuthoriserInEveryFamilyEnvironmentAndVersion) {
  const Enderecos enderecos = LerEnderecos();
  std::map<std::string, std::vector<Verificador>> verificadores;
  const std::vector<std::pair<std::string, TdoxVersaoDF>> versoesNFe{{"4.00", TdoxVersaoDF::ve400},
                                                                     {"3.10", TdoxVersaoDF::ve310}};
  const std::vector<std::pair<std::string, TVersaoCTe>> versoesCTe{{"4.00", TVersaoCTe::ve400},
                                                                   {"3.00", TVersaoCTe::ve300}};
  verificadores["NFe"].push_back(Criar(FNFe, "NFe", versoesNFe, TLayOut::LayNfeStatusServico));
  verificadores["NFCe"].push_back(Criar(FNFCe, "NFCe", versoesNFe, TLayOut::LayNfeStatusServico));
  verificadores["CTe"].push_back(Criar(FCTe, "CTe", versoesCTe, TLayOutCTe::LayCTeStatusServico));
  // CT-e OS is served by the CT-e authorisers.
  verificadores["CTe"].push_back(Criar(FCTeOS, "CTeOS", versoesCTe, TLayOutCTe::LayCTeStatusServico));
  const std::vector<std::pair<std::string, TVersaoMDFe>> versoesMDFe{{"3.00", TVersaoMDFe::ve300},
                                                                     {"1.00", TVersaoMDFe::ve100}};
  verificadores["MDFe"].push_back(Criar(FMDFe, "MDFe", versoesMDFe, TLayOutMDFe::LayMDFeStatusServico));
  verificadores["NFCom"].push_back(Criar(FNFCom, "NFCom",
                                         std::vector{std::pair{std::string("1.00"), TVersaoNFCom::ve100}},
                                         TLayOutNFCom::LayNFComStatusServico));
  verificadores["NF3e"].push_back(Criar(FNF3e, "NF3e",
                                        std::vector{std::pair{std::string("1.00"), TVersaoNF3e::ve100}},
                                        TLayOutNF3e::LayNF3eStatusServico));
  verificadores["BPe"].push_back(Criar(FBPe, "BPe",
                                       std::vector{std::pair{std::string("1.00"), TVersaoBPe::ve100}},
                                       TLayOutBPe::LayBPeStatusServico));
  verificadores["DCe"].push_back(Criar(FDCe, "DCe",
                                       std::vector{std::pair{std::string("1.00"), TVersaoDCe::ve100}},
                                       TLayOutDCe::LayDCeStatusServico));

  int verificados = 0;
  for (const auto& linha : LerListas("uf-authorizers")) {
    const std::string& uf = linha.at(0);
    const std::string& familia = linha.at(2);
    ASSERT_TRUE(verificadores.contains(familia)) << familia;
    for (const auto& [amb, autorizador] :
         {std::pair{taProducao, linha.at(4)}, std::pair{taHomologacao, linha.at(5)}}) {
      const std::string letra = amb == taProducao ? "P" : "H";
      for (auto& v : verificadores[familia]) {
        for (const std::string& versao : v.versoes) {
          SCOPED_TRACE(uf + " " + v.modelo + " " + letra + " " + versao + " via " + autorizador);
          std::set<std::string> esperadas = enderecos.contains({familia, autorizador, letra, versao})
                                                ? enderecos.at({familia, autorizador, letra, versao})
                                                : std::set<std::string>{};
          // SVSP has no section of its own: it runs on the SP treasury's CT-e endpoints.
          if (autorizador == "SVSP" && enderecos.contains({familia, "SP", letra, versao}))
            esperadas.merge(std::set(enderecos.at({familia, "SP", letra, versao})));
          if (versao == v.versoes.front()) {
            ASSERT_FALSE(esperadas.empty()) << "no URL in the list for today's version";
          }

          v.configurar(uf, amb, versao);
          double efetiva = 0;
          const std::string url = v.ler(efetiva);
          if (esperadas.empty()) {
            EXPECT_EQ(url, "");  // no address known for that old version
          } else {
            EXPECT_TRUE(esperadas.contains(url)) << url;
            EXPECT_EQ(RealParaTexto(".", "0.00", efetiva), versao);
          }
          ++verificados;
        }
      }
    }
  }
  EXPECT_EQ(verificados, 27 * (5 * 2 + 4) * 2);  // five components of two versions, four of one
}

// What `servicos` lists of the embedded tables: every status row keeps the source and the date of
// the CSV row it was generated from, and has the WSDL facts --verificar holds it to: official ones, or
// the peers' with the operation the list gives that authoriser.
TEST_F(TabelasEmbutidas, EveryRowKeepsTheSourceAndDateOfItsListRow) {
  struct TOrigem {
    std::string Fonte, Confirmado, Operacao;
  };
  const auto coluna = [](const std::vector<std::string>& c, std::size_t i) {
    return c.size() > i ? c.at(i) : std::string();
  };
  std::map<std::tuple<std::string, std::string, std::string>, TOrigem> origem;
  for (const auto& c : LerListas("endpoints"))
    origem[{c.at(0), c.at(6), c.at(5)}] = {c.at(7), coluna(c, 8), coluna(c, 10)};
  int linhas = 0, confirmadas = 0, deOutraOperacao = 0;
  for (TZeltDFe* z :
       std::initializer_list<TZeltDFe*>{&FNFe, &FNFCe, &FCTe, &FMDFe, &FNFCom, &FNF3e, &FBPe, &FDCe}) {
    for (const TLinhaServico& l : LinhasDeStatus(z->TabelaCarregada(), z->GetNomeModeloDFe())) {
      SCOPED_TRACE(l.Familia + " " + l.Local + " " + l.Versao + " " + l.URL);
      const auto it = origem.find({l.Familia, l.URL, l.Versao});
      ASSERT_NE(it, origem.end());
      EXPECT_EQ(l.Fonte, it->second.Fonte);
      EXPECT_EQ(l.Confirmado, it->second.Confirmado);
      EXPECT_FALSE(l.Fonte.empty());
      ASSERT_TRUE(l.Fatos.has_value());
      const TFatosWsdl padrao = *FatosWsdl(l.Servico, l.Versao);
      EXPECT_EQ(l.Fatos->Oficial, padrao.Oficial);
      EXPECT_EQ(l.Fatos->Operacao, it->second.Operacao.empty() ? padrao.Operacao : it->second.Operacao);
      ++linhas;
      confirmadas += !l.Confirmado.empty();
      deOutraOperacao += !it->second.Operacao.empty();
    }
  }
  // Every UF of every family in both environments, and the shared places.
  EXPECT_GE(linhas, 27 * 2 * 8);
  EXPECT_GT(confirmadas, 0);
  EXPECT_GT(deOutraOperacao, 0);
}

TEST_F(TabelasEmbutidas, AFileBesideTheProgramReplacesTheEmbeddedTableWhole) {
  const fs::path arquivo = FPasta.Arquivo("ZeltNFeServicos.ini");
  std::ofstream(arquivo)
      << "[NFe_SP_H]\r\nNfeStatusServico_4.00=https://127.0.0.1:8443/ws/NFeStatusServico4\r\n";
  TZeltNFe nfe;
  nfe.Configuracoes().Arquivos().SetIniServicos(arquivo.string());
  nfe.Configuracoes().Arquivos().SetPathSchemas(kSchemas + "NFe/");

  double versao = 4.00;
  EXPECT_EQ(nfe.LerServicoDeParams("NFe", "SP", taHomologacao, "NfeStatusServico", versao),
            "https://127.0.0.1:8443/ws/NFeStatusServico4");
  EXPECT_DOUBLE_EQ(versao, 4.00);
  // Nothing of the embedded table is merged in.
  try {
    versao = 4.00;
    nfe.LerServicoDeParams("NFe", "BA", taHomologacao, "NfeStatusServico", versao);
    ADD_FAILURE() << "NFe_BA_H came from the embedded table";
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), "Sessão \"NFe_BA_H\", não encontrada no arquivo \"ZeltNFeServicos\"");
  }
  fs::remove(arquivo);

  // Without the file, the embedded table answers.
  TZeltNFe embutida;
  embutida.Configuracoes().Arquivos().SetIniServicos(arquivo.string());
  embutida.Configuracoes().Arquivos().SetPathSchemas(kSchemas + "NFe/");
  versao = 4.00;
  EXPECT_EQ(embutida.LerServicoDeParams("NFe", "BA", taHomologacao, "NfeStatusServico", versao),
            "https://hnfe.sefaz.ba.gov.br/webservices/NFeStatusServico4/NFeStatusServico4.asmx");
}

// The panorama's components all load the user's services file: read once while it is unchanged,
// read again as soon as it changes, and a missing file still raises.
TEST(TextoDeServicos, ReadOnceWhileUnchangedAndAgainWhenChanged) {
  teste::TPastaTemporaria pasta;
  const std::string arquivo = pasta.Arquivo("servicos.ini");
  std::ofstream(arquivo, std::ios::binary) << "[NFe_MT_P]\nStatusServico_4.00=https://a\n";
  const auto primeiro = TextoDeServicos(arquivo);
  EXPECT_EQ(TextoDeServicos(arquivo).get(), primeiro.get());
  std::ofstream(arquivo, std::ios::binary | std::ios::trunc)
      << "[NFe_MT_P]\nStatusServico_4.00=https://b.example\n";
  EXPECT_EQ(*TextoDeServicos(arquivo), "[NFe_MT_P]\nStatusServico_4.00=https://b.example\n");
  EXPECT_EQ(*primeiro, "[NFe_MT_P]\nStatusServico_4.00=https://a\n");  // a holder keeps what it read
  EXPECT_THROW(TextoDeServicos(pasta.Arquivo("nao-existe.ini")), std::system_error);
}

}  // namespace
}  // namespace quorel
