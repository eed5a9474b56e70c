// File settings: lazy folder defaults, the month/day coupling and GetPath's sub-folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "tests/support/BackEndTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Texto.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

// An empty folder getter fills in a default under PastaDoPrograma. The setter trims spaces and
// adds one trailing slash, never a second one: "  /dados  " becomes "/dados/", and "/dados/" stays
// "/dados/".
TEST(ArquivosConf, FolderGettersFillInAndNormalise) {
  TZeltNFe nfe;
  TArquivosConfNFe& arq = nfe.Configuracoes().Arquivos();
  EXPECT_EQ(arq.PathSalvar(), PastaDoPrograma() + "Docs/");
  EXPECT_EQ(arq.PathSchemas(), PastaDoPrograma() + "Schemas/");
  arq.SetPathSalvar("  /dados  ");
  EXPECT_EQ(arq.PathSalvar(), "/dados/");
  arq.SetPathSalvar("/dados/");
  EXPECT_EQ(arq.PathSalvar(), "/dados/");
}

// In design mode an empty folder reads back empty. Outside design mode the getter fills in the
// default and stores it, so once it has been read it keeps that value even after design mode is
// turned back on.
TEST(ArquivosConf, DesignModeLeavesEmptyFoldersEmpty) {
  TZeltNFe nfe;
  nfe.SetProjetando(true);
  TArquivosConfNFe& arq = nfe.Configuracoes().Arquivos();
  // IniServicos is emptied first because the component has already read it, and so filled it,
  // while being constructed.
  arq.SetIniServicos("");
  EXPECT_EQ(arq.PathSalvar(), "");
  EXPECT_EQ(arq.PathSchemas(), "");
  EXPECT_EQ(arq.IniServicos(), "");
  nfe.SetProjetando(false);
  EXPECT_EQ(arq.PathSalvar(), PastaDoPrograma() + "Docs/");
  EXPECT_EQ(arq.IniServicos(), PastaDoPrograma() + "ZeltNFeServicos.ini");
  nfe.SetProjetando(true);
  EXPECT_EQ(arq.PathSalvar(), PastaDoPrograma() + "Docs/");  // once filled it stays
}

// Turning day on also turns month on, and turning month off also turns day off. Turning month on
// leaves day as it was.
TEST(ArquivosConf, MonthAndDaySplittingAreCoupled) {
  TZeltMDFe mdfe;
  TArquivosConf& arq = mdfe.Configuracoes().Arquivos();
  arq.SetSepararPorDia(true);
  EXPECT_TRUE(arq.SepararPorMes());
  arq.SetSepararPorMes(true);
  EXPECT_TRUE(arq.SepararPorDia());
  arq.SetSepararPorMes(false);
  EXPECT_FALSE(arq.SepararPorDia());
  EXPECT_FALSE(arq.SepararPorMes());
}

class GetPath : public ::testing::Test {
 protected:
  // PathSalvar is set without a trailing slash; the getter adds one, which is why the expected
  // folders read "salvar/".
  void SetUp() override {
    arq.SetPathSalvar(pasta.Texto() + "salvar");
    // This is the certificate's CNPJ, used when the document gives none. Its punctuation is
    // removed in the folder name.
    backEnd.FCNPJ = "11.222.333/0001-81";
  }
  // Expected folders are written relative to the temp folder.
  std::string Em(const std::string& relativo) const { return pasta.Texto() + relativo; }

  teste::TPastaTemporaria pasta;
  // The fixed clock sets "today" for the case that has no date, so "mês de hoje" produces the same
  // month folder as dia17.
  TRelogioFixo relogio{TDataHora::De(2017, 3, 17, 10, 0, 0)};
  teste::TContagemBackEnd contagem;
  TZeltNFe nfe;
  TArquivosConfNFe& arq = nfe.Configuracoes().Arquivos();
  // This member refers into nfe's facade and counts on contagem. Both of those are declared above
  // it, so they are constructed first.
  teste::TBackEndTeste& backEnd = teste::InstalarBackEndTeste(nfe.SSL(), contagem);
};

TEST_F(GetPath, SubFoldersByConfiguration) {
  struct Caso {
    const char* nome;
    bool cnpj, modelo, mes, dia, literal;
    const char* aPath;  // relative to the temp folder; empty: PathSalvar
    const char* cnpjDoc;
    TDataHora data;
    const char* esperado;
  };
  const TDataHora dia17 = TDataHora::De(2017, 3, 17);
  const TDataHora dia5 = TDataHora::De(2017, 3, 5);
  // Worked cases: with month and day on, dia17 gives only salvar/201703 while dia5 adds /05. A
  // path already ending in 201703 gets no month folder. With literal on, a path already ending in
  // NFe is not extended. With everything on, the order is CNPJ, model, month, day, then literal,
  // which gives salvar/1/NFe/201703/05/NFe.
  const Caso casos[] = {
      {"nada", false, false, false, false, false, "", "", {}, "salvar/"},
      {"APath dado", false, false, false, false, false, "outra", "", {}, "outra"},
      {"mês", false, false, true, false, false, "", "", dia17, "salvar/201703"},
      {"mês de hoje", false, false, true, false, false, "", "", {}, "salvar/201703"},
      {"dia 17 já está em 201703", false, false, true, true, false, "", "", dia17, "salvar/201703"},
      {"dia 05", false, false, true, true, false, "", "", dia5, "salvar/201703/05"},
      {"mês já no caminho", false, false, true, false, false, "x/201703", "", dia5, "x/201703"},
      {"CNPJ do documento",
       true,
       false,
       false,
       false,
       false,
       "",
       "99.888.777/0001-00",
       {},
       "salvar/99888777000100"},
      {"CNPJ do certificado", true, false, false, false, false, "", "", {}, "salvar/11222333000181"},
      {"CNPJ alfanumérico do documento",
       true,
       false,
       false,
       false,
       false,
       "",
       "12.ABC.345/01DE-35",
       {},
       "salvar/12ABC34501DE35"},
      {"modelo", false, true, false, false, false, "", "", {}, "salvar/NFe"},
      {"literal", false, false, false, false, true, "", "", {}, "salvar/NFe"},
      {"literal não repetido", false, false, false, false, true, "Logs/NFe", "", {}, "Logs/NFe"},
      {"tudo", true, true, true, true, true, "", "1", dia5, "salvar/1/NFe/201703/05/NFe"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    arq.SetSepararPorCNPJ(caso.cnpj);
    arq.SetSepararPorModelo(caso.modelo);
    arq.SetSepararPorMes(caso.mes);
    arq.SetSepararPorDia(caso.dia);
    arq.SetAdicionarLiteral(caso.literal);
    // An empty aPath stays empty, so GetPath falls back to PathSalvar. Expected folders go through
    // Em so they share the temporary folder prefix.
    const std::string aPath = *caso.aPath ? Em(caso.aPath) : std::string();
    const std::string obtido = arq.GetPath(aPath, "NFe", caso.cnpjDoc, caso.data);
    EXPECT_EQ(obtido, Em(caso.esperado));
    // GetPath creates the folder it returns.
    EXPECT_TRUE(fs::is_directory(obtido));
  }
}

TEST_F(GetPath, FamilyHelpers) {
  arq.SetAdicionarLiteral(true);
  arq.SetPathNFe(Em("nfe"));
  // Model 55 gives the NFe literal and 65 gives NFCe. Model 0 gives no literal, only the bare
  // PathNFe.
  EXPECT_EQ(arq.GetPathNFe("", 55), Em("nfe/NFe"));
  EXPECT_EQ(arq.GetPathNFe("", 65), Em("nfe/NFCe"));
  EXPECT_EQ(arq.GetPathNFe("", 0), Em("nfe"));
  // PathInu was never set, so the folder falls back to PathSalvar plus the Inu literal.
  EXPECT_EQ(arq.GetPathInu(), Em("salvar/Inu"));
  EXPECT_EQ(arq.GetPathEvento(TdoxTpEvento::teCancelamento), Em("salvar/Evento/Cancelamento"));
  EXPECT_TRUE(fs::is_directory(Em("salvar/Evento/Cancelamento")));
  arq.SetAdicionarLiteral(false);
  // Without the literal an event's folder is just PathSalvar with its trailing slash.
  EXPECT_EQ(arq.GetPathEvento(TdoxTpEvento::teCCe), Em("salvar/"));

  EXPECT_EQ(arq.GetPathDownload("Ação"), Em("salvar/"));
  EXPECT_EQ(arq.DownloadNFe().PathDownload(), Em("salvar/"));
  arq.DownloadNFe().SetSepararPorNome(true);
  arq.SetAdicionarLiteral(true);
  // The accent is removed from "Ação", and /Down is added only when both SepararPorNome and the
  // literal are on.
  EXPECT_EQ(arq.GetPathDownload("Ação"), Em("salvar/Acao/Down"));

  TZeltCTe cte;
  TArquivosConfCTe& arqCTe = cte.Configuracoes().Arquivos();
  arqCTe.SetAdicionarLiteral(true);
  arqCTe.SetPathCTe(Em("cte"));
  EXPECT_EQ(arqCTe.GetPathCTe(), Em("cte/CTe"));
  TZeltMDFe mdfe;
  TArquivosConfMDFe& arqMDFe = mdfe.Configuracoes().Arquivos();
  arqMDFe.SetAdicionarLiteral(true);
  arqMDFe.SetPathMDFe(Em("mdfe"));
  EXPECT_EQ(arqMDFe.GetPathMDFe(), Em("mdfe/MDFe"));
  arqMDFe.SetPathEvento(Em("ev"));
  // The MDF-e event folder starts from its own PathEvento rather than from PathSalvar.
  EXPECT_EQ(arqMDFe.GetPathEvento(TdoxTpEvento::teEncerramento), Em("ev/Evento/Encerramento"));
}

// Each event type maps to its folder name. teMDFeAutorizado2 maps to an empty string.
TEST(NomePastaEvento, FollowsTheEventOrder) {
  const std::pair<TdoxTpEvento, const char*> casos[] = {
      {TdoxTpEvento::teCCe, "CCe"},      {TdoxTpEvento::teManifDestOperNaoRealizada, "NaoRealizada"},
      {TdoxTpEvento::teEPECNFe, "EPEC"}, {TdoxTpEvento::teRegistroPassagemNFeRFID, "RegPassagemNFeRFID"},
      {TdoxTpEvento::teGTV, "GTV"},      {TdoxTpEvento::teMDFeAutorizado2, ""},
  };
  for (auto [tipo, nome] : casos) EXPECT_EQ(NomePastaEvento(tipo), nome);
}

}  // namespace
}  // namespace quorel
