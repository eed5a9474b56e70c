#include "dfe/Wsdl.h"

#include <algorithm>
#include <array>
#include <utility>

#include "xml/Codigos.h"

namespace quorel {

namespace {

constexpr std::string_view kNsWsdl = "http://schemas.xmlsoap.org/wsdl/";
constexpr std::string_view kNsSoap12 = "http://schemas.xmlsoap.org/wsdl/soap12/";
// A WSDL nests a handful of levels (types and schemas a few more); a deeper text is no WSDL.
constexpr std::size_t kProfundidadeMaxima = 64;
// Namespace declarations in scope at once; more is no WSDL, and keeps each name's lookup short.
constexpr std::size_t kDeclaracoesMaximas = 256;
// Names quoted from the server in the differences are cut here.
constexpr std::size_t kTamanhoCitado = 120;

struct TElemento {
  std::string Ns;
  std::string Local;
  std::string NomeQualificado;
  std::size_t Declaracoes = 0;  // namespace declarations in scope before this element's own
  bool BindingSoap12 = false;   // a wsdl:binding holding a soap12:binding
};

struct TAtributo {
  std::string_view Nome;
  std::string_view Valor;
};

bool Branco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The attributes of a start tag's inside ("a='1' b="2""); false when they are malformed.
bool LerAtributos(std::string_view s, std::vector<TAtributo>& atributos) {
  std::size_t i = 0;
  for (;;) {
    while (i < s.size() && Branco(s[i])) ++i;
    if (i >= s.size()) return true;
    const std::size_t igual = s.find('=', i);
    if (igual == std::string_view::npos) return false;
    std::string_view nome = s.substr(i, igual - i);
    while (!nome.empty() && Branco(nome.back())) nome.remove_suffix(1);
    std::size_t j = igual + 1;
    while (j < s.size() && Branco(s[j])) ++j;
    if (nome.empty() || j >= s.size() || (s[j] != '"' && s[j] != '\'')) return false;
    const std::size_t fim = s.find(s[j], j + 1);
    if (fim == std::string_view::npos) return false;
    atributos.push_back({nome, s.substr(j + 1, fim - j - 1)});
    i = fim + 1;
  }
}

std::string_view Atributo(const std::vector<TAtributo>& atributos, std::string_view nome) {
  for (const TAtributo& a : atributos)
    if (a.Nome == nome) return a.Valor;
  return {};
}

// End of the markup that starts at p ("<?", "<!--", "<![CDATA[", "<!..."): the position after it.
std::size_t FimDaMarcacao(std::string_view t, std::size_t p) {
  const auto depois = [&](std::string_view fim) {
    const std::size_t f = t.find(fim, p);
    return f == std::string_view::npos ? t.size() : f + fim.size();
  };
  if (t.compare(p, 2, "<?") == 0) return depois("?>");
  if (t.compare(p, 4, "<!--") == 0) return depois("-->");
  if (t.compare(p, 9, "<![CDATA[") == 0) return depois("]]>");
  return depois(">");
}

// The end of a start or end tag that begins at p: its '>', quoted values skipped; npos when none.
std::size_t FimDaTag(std::string_view t, std::size_t p) {
  char aspas = 0;
  for (std::size_t i = p + 1; i < t.size(); ++i) {
    if (aspas) {
      if (t[i] == aspas) aspas = 0;
    } else if (t[i] == '"' || t[i] == '\'') {
      aspas = t[i];
    } else if (t[i] == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

class TLeitorWsdl {
 public:
  explicit TLeitorWsdl(std::string_view t) : FTexto(t) {}

  TWsdlLido Ler() {
    bool raizVista = false;
    for (std::size_t p = FTexto.find('<'); p != std::string_view::npos; p = FTexto.find('<', p)) {
      if (p + 1 < FTexto.size() && (FTexto[p + 1] == '?' || FTexto[p + 1] == '!')) {
        p = FimDaMarcacao(FTexto, p);
        continue;
      }
      const std::size_t fim = FimDaTag(FTexto, p);
      if (fim == std::string_view::npos) return {};
      std::string_view tag = FTexto.substr(p + 1, fim - p - 1);
      p = fim + 1;
      if (!tag.empty() && tag.front() == '/') {
        tag.remove_prefix(1);
        while (!tag.empty() && Branco(tag.back())) tag.remove_suffix(1);
        if (FPilha.empty() || FPilha.back().NomeQualificado != tag) return {};
        Fechar();
        continue;
      }
      if (FPilha.empty() && raizVista) return {};  // a second document element
      const bool vazio = !tag.empty() && tag.back() == '/';
      if (vazio) tag.remove_suffix(1);
      if (!Abrir(tag, !raizVista)) return {};
      raizVista = true;
      if (vazio) Fechar();
    }
    if (!raizVista || !FPilha.empty() || !FLido.EhWsdl) return {};
    return FLido;
  }

 private:
  // The namespace a prefix ("" for the default one) names where the last element was opened.
  std::string Resolver(std::string_view prefixo) const {
    for (auto it = FDeclaracoes.rbegin(); it != FDeclaracoes.rend(); ++it)
      if (it->first == prefixo) return it->second;
    return {};
  }

  bool Abrir(std::string_view tag, bool raiz) {
    if (FPilha.size() >= kProfundidadeMaxima) return false;
    std::size_t i = 0;
    while (i < tag.size() && !Branco(tag[i])) ++i;
    const std::string_view qnome = tag.substr(0, i);
    std::vector<TAtributo> atributos;
    if (qnome.empty() || !LerAtributos(tag.substr(i), atributos)) return false;

    TElemento e;
    e.Declaracoes = FDeclaracoes.size();
    for (const TAtributo& a : atributos) {
      if (a.Nome == "xmlns") FDeclaracoes.emplace_back("", std::string(a.Valor));
      if (a.Nome.starts_with("xmlns:"))
        FDeclaracoes.emplace_back(std::string(a.Nome.substr(6)), std::string(a.Valor));
    }
    if (FDeclaracoes.size() > kDeclaracoesMaximas) return false;
    const std::size_t doisPontos = qnome.find(':');
    e.NomeQualificado = std::string(qnome);
    e.Local = std::string(doisPontos == std::string_view::npos ? qnome : qnome.substr(doisPontos + 1));
    e.Ns = Resolver(doisPontos == std::string_view::npos ? std::string_view() : qnome.substr(0, doisPontos));

    if (raiz) {
      FLido.EhWsdl = e.Ns == kNsWsdl && e.Local == "definitions";
      FLido.TargetNamespace = std::string(Atributo(atributos, "targetNamespace"));
    } else {
      Anotar(e, atributos);
    }
    FPilha.push_back(std::move(e));
    return true;
  }

  // Port-type operations, SOAP 1.2 bindings, their operations and actions.
  void Anotar(const TElemento& e, const std::vector<TAtributo>& atributos) {
    TElemento& pai = FPilha.back();
    const bool noWsdl = e.Ns == kNsWsdl;
    if (noWsdl && e.Local == "operation" && pai.Ns == kNsWsdl && pai.Local == "portType") {
      FLido.Operacoes.emplace_back(Atributo(atributos, "name"));
    } else if (e.Ns == kNsSoap12 && e.Local == "binding" && pai.Ns == kNsWsdl && pai.Local == "binding") {
      pai.BindingSoap12 = true;
    } else if (noWsdl && e.Local == "operation" && pai.BindingSoap12) {
      FLido.OperacoesSoap12.push_back({std::string(Atributo(atributos, "name")), {}});
    } else if (e.Ns == kNsSoap12 && e.Local == "operation" && FPilha.size() >= 2 &&
               FPilha[FPilha.size() - 2].BindingSoap12 && pai.Ns == kNsWsdl && pai.Local == "operation" &&
               !FLido.OperacoesSoap12.empty()) {
      FLido.OperacoesSoap12.back().Acao = std::string(Atributo(atributos, "soapAction"));
    }
  }

  void Fechar() {
    FDeclaracoes.resize(FPilha.back().Declaracoes);
    FPilha.pop_back();
  }

  std::string_view FTexto;
  std::vector<TElemento> FPilha;
  std::vector<std::pair<std::string, std::string>> FDeclaracoes;  // prefix, namespace; innermost last
  TWsdlLido FLido;
};

std::string Citado(std::string_view s) {
  if (s.empty()) return "(nenhum)";
  if (s.size() <= kTamanhoCitado) return std::string(s);
  return std::string(s.substr(0, kTamanhoCitado)) + "...";
}

struct TFatosDaChave {
  std::string_view Servico, Versao, Namespace, Operacao, Corpo, Cabecalho;
  bool Oficial;
};

// The WSDLs of the status services, by the address table's key. Official: the WSDLs served by SVRS and
// SP (NF-e, CT-e, MDF-e) and by SVRS for NFCom, whose MOC 1.00a names the same operation. From peers
// only, no official WSDL found: NF3e (felipebz/nfe's generated stub, Unimake/DFe), BP-e
// (nfephp-org/sped-bpe, Unimake/DFe) and DC-e (two peer clients' action). Authorisers known to differ
// say so in the address table (dfe/ProtocoloStatus.h).
constexpr std::array<TFatosDaChave, 10> kFatos = {{
    {"NfeStatusServico", "4.00", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4",
     "nfeStatusServicoNF", "nfeDadosMsg", "", true},
    {"NfeStatusServico", "3.10", "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2",
     "nfeStatusServicoNF2", "nfeDadosMsg", "nfeCabecMsg", true},
    {"CTeStatusServico", "4.00", "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4",
     "cteStatusServicoCT", "cteDadosMsg", "", true},
    {"CTeStatusServico", "3.00", "http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico",
     "cteStatusServicoCT", "cteDadosMsg", "cteCabecMsg", true},
    {"MDFeStatusServico", "3.00", "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico",
     "mdfeStatusServicoMDF", "mdfeDadosMsg", "mdfeCabecMsg", true},
    {"MDFeStatusServico", "1.00", "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico",
     "mdfeStatusServicoMDF", "mdfeDadosMsg", "mdfeCabecMsg", true},
    {"NFComStatusServico", "1.00", "http://www.portalfiscal.inf.br/nfcom/wsdl/NFComStatusServico",
     "nfcomStatusServicoNF", "nfcomDadosMsg", "", true},
    {"NF3eStatusServico", "1.00", "http://www.portalfiscal.inf.br/nf3e/wsdl/NF3eStatusServico",
     "nf3eStatusServicoNF", "nf3eDadosMsg", "", false},
    {"BPeStatusServico", "1.00", "http://www.portalfiscal.inf.br/bpe/wsdl/BPeStatusServico",
     "bpeStatusServicoBP", "bpeDadosMsg", "", false},
    {"DCeStatusServico", "1.00", "http://www.portalfiscal.inf.br/dce/wsdl/DCeStatusServico",
     "dceStatusServico", "dceDadosMsg", "", false},
}};

}  // namespace

TWsdlLido LerWsdl(std::string_view texto) {
  return TLeitorWsdl(texto).Ler();
}

std::optional<TFatosWsdl> FatosWsdl(std::string_view servico, std::string_view versao) {
  for (const TFatosDaChave& f : kFatos)
    if (IguaisSemCaixa(f.Servico, servico) && f.Versao == versao)
      return TFatosWsdl{std::string(f.Namespace), std::string(f.Operacao), std::string(f.Corpo),
                        std::string(f.Cabecalho), f.Oficial};
  return std::nullopt;
}

std::optional<TFatosWsdl> FatosWsdlOficiais(std::string_view servico, std::string_view versao) {
  std::optional<TFatosWsdl> f = FatosWsdl(servico, versao);
  if (f && !f->Oficial) f.reset();
  return f;
}

std::vector<std::string> DiferencasWsdl(const TFatosWsdl& esperado, const TWsdlLido& lido) {
  if (!lido.EhWsdl) return {"a resposta não é um WSDL"};
  std::vector<std::string> d;
  if (lido.TargetNamespace != esperado.Namespace)
    d.push_back("namespace: esperado " + esperado.Namespace + ", recebido " + Citado(lido.TargetNamespace));
  if (std::ranges::find(lido.Operacoes, esperado.Operacao) == lido.Operacoes.end()) {
    std::string ha;
    for (std::size_t i = 0; i < lido.Operacoes.size() && i < 5; ++i)
      ha += (i ? ", " : "") + Citado(lido.Operacoes[i]);
    d.push_back("operação " + esperado.Operacao + " ausente (há: " + (ha.empty() ? "nenhuma" : ha) + ")");
  }
  if (lido.OperacoesSoap12.empty()) {
    d.push_back("sem binding SOAP 1.2");
    return d;
  }
  const auto op =
      std::ranges::find(lido.OperacoesSoap12, esperado.Operacao, &TWsdlLido::TOperacaoSoap12::Nome);
  const std::string acao = esperado.Namespace + "/" + esperado.Operacao;
  if (op == lido.OperacoesSoap12.end())
    d.push_back("operação " + esperado.Operacao + " fora do binding SOAP 1.2");
  else if (op->Acao != acao)
    d.push_back("ação SOAP 1.2: esperada " + acao + ", recebida " + Citado(op->Acao));
  return d;
}

}  // namespace quorel
