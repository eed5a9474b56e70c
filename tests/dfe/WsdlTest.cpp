// A status endpoint's WSDL read and held against the official facts: the authorisers' real WSDLs, the
// same with one thing changed each, and texts that are no WSDL.
#include "dfe/Wsdl.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Arquivos.h"

namespace quorel {
namespace {

// Resolved against the source tree through QUOREL_SOURCE_DIR, so the stored WSDLs are read in
// place rather than copied to the build.
const std::string kDados = std::string(QUOREL_SOURCE_DIR) + "/tests/dfe/dados/wsdl/";

// An empty read is flagged but still returned, so a missing file also fails that case's own
// checks.
std::string Wsdl(const std::string& nome) {
  const std::string t = teste::LerArquivo(kDados + nome);
  EXPECT_FALSE(t.empty()) << nome;
  return t;
}

// Replaces only the first occurrence of de. If de is absent the expectation fails and the text
// comes back unchanged, so a fixture that no longer matches shows up instead of silently testing
// the original.
std::string Trocar(std::string t, const std::string& de, const std::string& para) {
  const std::size_t p = t.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) t.replace(p, de.size(), para);
  return t;
}

// The text without the element that starts at the first `inicio` and ends with the next `fim`.
std::string Sem(std::string t, const std::string& inicio, const std::string& fim) {
  // b is searched from a, so fim is the first one after inicio. For the Soap12 binding this
  // removes that element only and leaves the SOAP 1.1 binding before it intact.
  const std::size_t a = t.find(inicio);
  const std::size_t b = t.find(fim, a);
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos) << inicio;
  if (a != std::string::npos && b != std::string::npos) t.erase(a, b + fim.size() - a);
  return t;
}

// For each authoriser's own WSDL, LerWsdl must find the official namespace and exactly one
// port-type operation. It must also find one SOAP 1.2 operation whose action is the namespace, "/"
// and the operation name. DiferencasWsdl must then report nothing. The 3.10 case has its own
// operation name, ending in 2.
TEST(Wsdl, TheAuthorisersOwnWsdlsAreTheOfficialServices) {
  struct Caso {
    const char* arquivo;
    const char* servico;
    const char* versao;
    const char* operacao;
  };
  const Caso casos[] = {
      {"nfe400_svrs_NFeStatusServico4.wsdl", "NfeStatusServico", "4.00", "nfeStatusServicoNF"},
      {"cte400_svrs_CTeStatusServicoV4.wsdl", "CTeStatusServico", "4.00", "cteStatusServicoCT"},
      {"mdfe300_svrs_MDFeStatusServico.wsdl", "MDFeStatusServico", "3.00", "mdfeStatusServicoMDF"},
      {"nfe310_sp_NfeStatusServico2.wsdl", "NfeStatusServico", "3.10", "nfeStatusServicoNF2"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    const TWsdlLido w = LerWsdl(Wsdl(c.arquivo));
    const std::optional<TFatosWsdl> f = FatosWsdlOficiais(c.servico, c.versao);
    ASSERT_TRUE(f);
    EXPECT_TRUE(w.EhWsdl);
    EXPECT_EQ(w.TargetNamespace, f->Namespace);
    EXPECT_EQ(w.Operacoes, std::vector<std::string>{c.operacao});
    ASSERT_EQ(w.OperacoesSoap12.size(), 1u);  // the SOAP 1.1 binding of NF-e 4.00 is not counted
    EXPECT_EQ(w.OperacoesSoap12[0].Acao, f->Namespace + "/" + c.operacao);
    EXPECT_EQ(DiferencasWsdl(*f, w), std::vector<std::string>{});
  }
}

// Each case changes one thing in the NF-e 4.00 WSDL and lists, in order, the messages expected.
// The CT-e WSDL fails three ways at once: namespace, missing operation with the present ones
// named, and no such operation in the SOAP 1.2 binding. The prefix cases show the 1.2 binding is
// found by namespace: a default-namespace document using s12 passes. A soap12 prefix bound to the
// SOAP 1.1 namespace counts as no 1.2 binding.
TEST(Wsdl, WhatDiffersIsNamed) {
  const std::string nfe = Wsdl("nfe400_svrs_NFeStatusServico4.wsdl");
  const TFatosWsdl oficial = *FatosWsdlOficiais("NfeStatusServico", "4.00");
  const std::string ns = oficial.Namespace;
  struct Caso {
    const char* nome;
    std::string texto;
    std::vector<std::string> diferencas;
  };
  const Caso casos[] = {
      {"o WSDL de outro serviço (CT-e)",
       Wsdl("cte400_svrs_CTeStatusServicoV4.wsdl"),
       {"namespace: esperado " + ns + ", recebido http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4",
        "operação nfeStatusServicoNF ausente (há: cteStatusServicoCT)",
        "operação nfeStatusServicoNF fora do binding SOAP 1.2"}},
      {"outro namespace",
       Trocar(nfe, "targetNamespace=\"" + ns + "\" xmlns:wsdl",
              "targetNamespace=\"http://outro/ns\" xmlns:wsdl"),
       {"namespace: esperado " + ns + ", recebido http://outro/ns"}},
      {"só SOAP 1.1",
       Sem(nfe, "<wsdl:binding name=\"NFeStatusServico4Soap12\"", "</wsdl:binding>"),
       {"sem binding SOAP 1.2"}},
      {"outra ação no binding SOAP 1.2",
       Trocar(nfe, "<soap12:operation soapAction=\"" + ns + "/nfeStatusServicoNF\"",
              "<soap12:operation soapAction=\"" + ns + "/outra\""),
       {"ação SOAP 1.2: esperada " + ns + "/nfeStatusServicoNF, recebida " + ns + "/outra"}},
      {"prefixos trocados, mesmo namespace",  // names are read by namespace, not by prefix
       "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
       "xmlns:s12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" "
       "targetNamespace=\"" +
           ns +
           "\"><portType name=\"p\"><operation name=\"nfeStatusServicoNF\"/></portType>"
           "<binding name=\"b\" type=\"p\"><s12:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
           "<operation name=\"nfeStatusServicoNF\"><s12:operation soapAction='" +
           ns +
           "/nfeStatusServicoNF'/>"
           "</operation></binding></definitions>",
       {}},
      {"soap12 de prefixo mas de outro namespace",
       Trocar(nfe, "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\"",
              "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap/\""),
       {"sem binding SOAP 1.2"}},
  };
  // Whole vectors are compared, so both the order and the number of messages matter.
  for (const Caso& c : casos) EXPECT_EQ(DiferencasWsdl(oficial, LerWsdl(c.texto)), c.diferencas) << c.nome;
}

// Each text must be rejected as a whole: EhWsdl false, and the single message "a resposta não é um
// WSDL" instead of piecemeal differences. The cases mix malformed XML (cut short, wrong closing
// tag, unquoted attribute, a second root after the first) with well-formed documents that are no
// WSDL.
TEST(Wsdl, TextsThatAreNoWsdl) {
  const std::string nfe = Wsdl("nfe400_svrs_NFeStatusServico4.wsdl");
  const TFatosWsdl oficial = *FatosWsdlOficiais("NfeStatusServico", "4.00");
  std::string fundo;
  // 70 openings then 70 closings keep the markup balanced, so only its depth makes the reader
  // refuse it.
  for (int i = 0; i < 70; ++i) fundo += "<a>";
  for (int i = 0; i < 70; ++i) fundo += "</a>";
  struct Caso {
    const char* nome;
    std::string texto;
  };
  const Caso casos[] = {
      {"vazio", ""},
      {"página HTML", "<!DOCTYPE html><html><head><title>404</title></head><body>Not Found</body></html>"},
      {"falha SOAP",
       "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault/>"
       "</soap:Body></soap:Envelope>"},
      {"cortado no meio", nfe.substr(0, nfe.size() / 2)},
      {"fechamento trocado", Trocar(nfe, "</wsdl:portType>", "</wsdl:binding>")},
      {"dois documentos", nfe + "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\"/>"},
      {"aninhado além de qualquer WSDL",
       "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\">" + fundo + "</wsdl:definitions>"},
      {"atributo sem aspas", Trocar(nfe, "name=\"nfeStatusServicoNF\"", "name=nfeStatusServicoNF")},
  };
  for (const Caso& c : casos) {
    EXPECT_FALSE(LerWsdl(c.texto).EhWsdl) << c.nome;
    EXPECT_EQ(DiferencasWsdl(oficial, LerWsdl(c.texto)), std::vector<std::string>{"a resposta não é um WSDL"})
        << c.nome;
  }
}

// FatosWsdl answers by service and version, and "nfestatusservico" 3.10 shows the service name is
// matched regardless of case. NF-e, CT-e, MDF-e and NFCom have official facts. NF3e, BPe and DCe
// get facts from peers, for which FatosWsdlOficiais gives nothing. An unknown version, or a
// service that is not a status service, gives no facts.
TEST(Wsdl, FactsByTableKeyOfficialOrFromPeers) {
  struct Caso {
    const char* servico;
    const char* versao;
    const char* ns;  // nullptr: none known
    const char* operacao;
    const char* corpo;
    bool oficial;
  };
  const Caso casos[] = {
      {"NfeStatusServico", "4.00", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4",
       "nfeStatusServicoNF", "nfeDadosMsg", true},
      {"nfestatusservico", "3.10", "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2",
       "nfeStatusServicoNF2", "nfeDadosMsg", true},
      {"CTeStatusServico", "3.00", "http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico",
       "cteStatusServicoCT", "cteDadosMsg", true},
      {"MDFeStatusServico", "1.00", "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico",
       "mdfeStatusServicoMDF", "mdfeDadosMsg", true},
      {"NFComStatusServico", "1.00", "http://www.portalfiscal.inf.br/nfcom/wsdl/NFComStatusServico",
       "nfcomStatusServicoNF", "nfcomDadosMsg", true},
      {"NF3eStatusServico", "1.00", "http://www.portalfiscal.inf.br/nf3e/wsdl/NF3eStatusServico",
       "nf3eStatusServicoNF", "nf3eDadosMsg", false},
      {"BPeStatusServico", "1.00", "http://www.portalfiscal.inf.br/bpe/wsdl/BPeStatusServico",
       "bpeStatusServicoBP", "bpeDadosMsg", false},
      {"DCeStatusServico", "1.00", "http://www.portalfiscal.inf.br/dce/wsdl/DCeStatusServico",
       "dceStatusServico", "dceDadosMsg", false},
      {"NfeStatusServico", "2.00", nullptr, nullptr, nullptr, false},
      {"NfeAutorizacao", "4.00", nullptr, nullptr, nullptr, false},
      {"NFComStatusServico", "1.10", nullptr, nullptr, nullptr, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.servico) + " " + c.versao);
    const std::optional<TFatosWsdl> f = FatosWsdl(c.servico, c.versao);
    ASSERT_EQ(f.has_value(), c.ns != nullptr);
    // Only official facts are what FatosWsdlOficiais gives.
    EXPECT_EQ(FatosWsdlOficiais(c.servico, c.versao).has_value(), c.oficial);
    // With no facts there is nothing more to compare; the has_value checks above already cover
    // these cases.
    if (!f) continue;
    EXPECT_EQ(f->Namespace, c.ns);
    EXPECT_EQ(f->Operacao, c.operacao);
    EXPECT_EQ(f->Corpo, c.corpo);
    EXPECT_EQ(f->Oficial, c.oficial);
  }
}

}  // namespace
}  // namespace quorel
