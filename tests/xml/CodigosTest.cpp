/*
 * Checks the code tables that turn enumerations into the texts used in the fiscal documents and
 * back. It covers environment, emission type, model, layout version, service name and the state
 * (UF) table. A local enum shows how the generic pair rule resolves duplicates: the last matching
 * pair wins in both directions, and text matching ignores case. Conversions from text report
 * success through a bool passed by reference.
 */
#include "xml/Codigos.h"

#include <gtest/gtest.h>

#include <set>

#include "xml/Texto.h"

namespace quorel {
namespace {

TEST(Codigos, EnumerationsGiveTheirCodeTexts) {
  EXPECT_EQ(AmbienteParaTexto(TdoxTipoAmbiente::taProducao), "1");
  EXPECT_EQ(AmbienteParaTexto(TdoxTipoAmbiente::taHomologacao), "2");
  EXPECT_EQ(EmissaoParaTexto(TdoxTipoEmissao::teNormal), "1");
  EXPECT_EQ(EmissaoParaTexto(TdoxTipoEmissao::teSVCAN), "6");
  EXPECT_EQ(EmissaoParaTexto(TdoxTipoEmissao::teOffLine), "9");
  EXPECT_EQ(ModeloNFParaCodigo(TdoxModeloDF::moNFe), "55");
  EXPECT_EQ(ModeloNFParaCodigo(TdoxModeloDF::moNFCe), "65");
  EXPECT_EQ(ModeloCTParaCodigo(TModeloCTe::moCTe), "57");
  EXPECT_EQ(ModeloCTParaCodigo(TModeloCTe::moCTeOS), "67");
  // A value outside the table has no text.
  EXPECT_EQ(AmbienteParaTexto(static_cast<TdoxTipoAmbiente>(7)), "");
}

TEST(Codigos, CodeTextToEnumerationReportsSuccess) {
  struct Caso {
    std::string texto;
    TdoxTipoAmbiente valor;
    bool ok;
  };
  // Texts are matched exactly: "3", an empty text and " 2" with a leading blank are all refused,
  // and each failure yields taProducao.
  const Caso casos[] = {
      {"1", TdoxTipoAmbiente::taProducao, true},  {"2", TdoxTipoAmbiente::taHomologacao, true},
      {"3", TdoxTipoAmbiente::taProducao, false},  // unknown: first value, not ok
      {"", TdoxTipoAmbiente::taProducao, false},  {" 2", TdoxTipoAmbiente::taProducao, false},
  };
  for (const auto& c : casos) {
    // The flag starts as the opposite of the expected outcome, which proves the function writes it
    // rather than leaving it alone.
    bool ok = !c.ok;
    EXPECT_EQ(TextoParaAmbiente(ok, c.texto), c.valor) << c.texto;
    EXPECT_EQ(ok, c.ok) << c.texto;
  }
  bool ok = false;
  EXPECT_EQ(TextoParaEmissao(ok, "9"), TdoxTipoEmissao::teOffLine);
  EXPECT_TRUE(ok);
}

enum class TTeste { tsA, tsB, tsC };

TEST(Codigos, GenericRuleTakesTheLastMatchAndIgnoresCase) {
  // tsB appears in two pairs, and "Y" and "y" differ only in case, so both lookups reveal which
  // pair wins.
  constexpr TParEnum<TTeste> pares[] = {
      {TTeste::tsA, "x"}, {TTeste::tsB, "Y"}, {TTeste::tsC, "y"}, {TTeste::tsB, "z"}};
  // Of the two pairs for tsB, "z" is the later one.
  EXPECT_EQ(EnumeradoParaTexto<TTeste>(TTeste::tsB, pares), "z");
  bool ok = false;
  // Ignoring case, "Y" matches both "Y" and "y"; the later match, tsC, is returned.
  EXPECT_EQ(TextoParaEnumerado<TTeste>(ok, "Y", pares), TTeste::tsC);
  EXPECT_TRUE(ok);
}

TEST(Codigos, LayoutVersionsAsNumbersAndText) {
  EXPECT_EQ(VersaoNFParaNumero(TdoxVersaoDF::ve200), 2.0);
  // As a double, 3.10 equals 3.1, so the text form is checked below with a two-decimal mask.
  EXPECT_EQ(VersaoNFParaNumero(TdoxVersaoDF::ve310), 3.10);
  EXPECT_EQ(VersaoNFParaNumero(TdoxVersaoDF::ve400), 4.0);
  EXPECT_EQ(VersaoCTParaNumero(TVersaoCTe::ve300), 3.0);
  EXPECT_EQ(VersaoCTParaNumero(TVersaoCTe::ve400), 4.0);
  EXPECT_EQ(VersaoMDFParaNumero(TVersaoMDFe::ve100), 1.0);
  EXPECT_EQ(VersaoMDFParaNumero(TVersaoMDFe::ve300), 3.0);
  EXPECT_EQ(VersaoMDFParaNumero(static_cast<TVersaoMDFe>(9)), 0.0);
  EXPECT_EQ(VersaoNFComParaNumero(TVersaoNFCom::ve100), 1.0);
  EXPECT_EQ(VersaoNF3eParaNumero(TVersaoNF3e::ve100), 1.0);
  EXPECT_EQ(VersaoBPeParaNumero(TVersaoBPe::ve100), 1.0);
  EXPECT_EQ(VersaoDCeParaNumero(TVersaoDCe::ve100), 1.0);
  // The "0.00" mask restores the trailing zero the number alone loses, giving "3.10".
  EXPECT_EQ(RealParaTexto(".", "0.00", VersaoNFParaNumero(TdoxVersaoDF::ve310)), "3.10");
  EXPECT_EQ(RealParaTexto(".", "0.00", VersaoNFParaNumero(TdoxVersaoDF::ve400)), "4.00");
}

TEST(Codigos, ServiceNames) {
  EXPECT_EQ(ServicoNF(TLayOut::LayNfeStatusServico), "NfeStatusServico");
  EXPECT_EQ(ServicoNF(TLayOut::LayNfeConsulta), "NfeConsultaProtocolo");
  // Different event layouts share one service name.
  EXPECT_EQ(ServicoNF(TLayOut::LayNFeCCe), "RecepcaoEvento");
  EXPECT_EQ(ServicoNF(TLayOut::LayNFeEventoAN), "RecepcaoEvento");
  EXPECT_EQ(ServicoNF(TLayOut::LayNFCeEPEC), "EventoEPEC");
  EXPECT_EQ(ServicoCT(TLayOutCTe::LayCTeStatusServico), "CTeStatusServico");
  EXPECT_EQ(ServicoCT(TLayOutCTe::LayCTeEventoAN), "RecepcaoEventoAN");
  EXPECT_EQ(ServicoCT(TLayOutCTe::LayCTeRecepcaoOS), "CTeRecepcaoOS");
  EXPECT_EQ(ServicoMDF(TLayOutMDFe::LayMDFeStatusServico), "MDFeStatusServico");
  EXPECT_EQ(ServicoMDF(TLayOutMDFe::LayMDFeDistDFeInt), "MDFeDistDFeInt");
  // The address tables' keys of the families asked for their status only.
  EXPECT_EQ(ServicoNFCom(TLayOutNFCom::LayNFComStatusServico), "NFComStatusServico");
  EXPECT_EQ(ServicoNF3e(TLayOutNF3e::LayNF3eStatusServico), "NF3eStatusServico");
  EXPECT_EQ(ServicoBPe(TLayOutBPe::LayBPeStatusServico), "BPeStatusServico");
  EXPECT_EQ(ServicoDCe(TLayOutDCe::LayDCeStatusServico), "DCeStatusServico");
}

TEST(Codigos, UFTable) {
  const auto& t = TabelaUF();
  std::set<std::string> siglas;
  std::set<int> codigos;
  // Every row must convert both ways, so letters and codes map one to one.
  for (const auto& uf : t) {
    siglas.insert(uf.sigla);
    codigos.insert(uf.codigo);
    EXPECT_EQ(SiglaUFParaCodigo(uf.sigla), uf.codigo);
    EXPECT_EQ(CodigoParaSiglaUF(uf.codigo), uf.sigla);
  }
  // Sets drop duplicates, so 27 distinct letters and 27 distinct codes show that no row repeats
  // either.
  EXPECT_EQ(siglas.size(), 27u);
  EXPECT_EQ(codigos.size(), 27u);
  // Fixed positions are pinned: AC first, SP at index 24 with code 35, TO last.
  EXPECT_STREQ(t[0].sigla, "AC");
  EXPECT_STREQ(t[24].sigla, "SP");
  EXPECT_EQ(t[24].codigo, 35);
  EXPECT_STREQ(t[26].sigla, "TO");

  struct Caso {
    int cUF;
    const char* uf;
    const char* estendida;
  };
  // Codes 90 and 91 have no state of their own; only the extended lookup maps them to DF. Unknown,
  // zero and negative codes give empty text in both lookups.
  const Caso casos[] = {{21, "MA", "MA"}, {53, "DF", "DF"}, {90, "", "DF"}, {91, "", "DF"},
                        {99, "", ""},     {0, "", ""},      {-35, "", ""}};
  for (const auto& c : casos) {
    EXPECT_EQ(CodigoParaSiglaUF(c.cUF), c.uf) << c.cUF;
    EXPECT_EQ(CodigoParaSiglaUFEstendida(c.cUF), c.estendida) << c.cUF;
  }
  // Letters to code are exact.
  EXPECT_EQ(SiglaUFParaCodigo("ma"), 0);
  EXPECT_EQ(SiglaUFParaCodigo("XX"), 0);
  EXPECT_EQ(SiglaUFParaCodigo(""), 0);
}

}  // namespace
}  // namespace quorel
