/*
 * Recognises status-service requests and builds the simulator's replies to them. ReconhecerPedido
 * scans the raw body with plain string searches, not a real XML parser, picks a TLeiaute with the
 * family's namespaces, actions, element names and version, and fills a TPedidoStatus.
 * RecusaEstrita and CUFForaDoSchema then check that request against its layout. MontarResposta
 * wraps the document from MontarDocumento, built from the layout and a scenario TAcao, in a SOAP
 * envelope. MontarFalhaSoap, PaginaHtml, MontarWsdl and LeiauteDoCaminho build the fault, HTML and
 * ?wsdl replies.
 */
#include "RespostaStatus.h"

#include <algorithm>
#include <cctype>

namespace quorel::sim {
namespace {

// Base of every document and WSDL namespace built below, e.g. Portal + "/nfe".
constexpr std::string_view Portal = "http://www.portalfiscal.inf.br";

// Result of AcharElemento: both views point into the searched text, so that text must outlive
// them; when Achado is false both views are empty.
struct TElemento {
  bool Achado = false;
  std::string_view TagAbertura;  // "<x:nome a='1'>"
  std::string_view Conteudo;
};

// Lengths must match first, then bytes are compared after tolower, so "NFComDadosMsg" equals
// "nfcomdadosmsg"; multibyte characters are compared byte by byte.
bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// First element with the given local name (any prefix; any letter case when semCaixa); enough for the
// envelopes clients send.
TElemento AcharElemento(std::string_view xml, std::string_view nome, bool semCaixa = false) {
  // Tries each '<' in turn; end tags, processing instructions and "<!" constructs are recognised
  // by their second character and skipped.
  for (std::size_t p = xml.find('<'); p != std::string_view::npos; p = xml.find('<', p + 1)) {
    std::size_t q = p + 1;
    if (q < xml.size() && (xml[q] == '/' || xml[q] == '?' || xml[q] == '!')) continue;
    std::size_t fimNome = q;
    // The qualified name ends at whitespace, '>' or '/', so "<soap:Body>" gives qnome "soap:Body"
    // and local name "Body".
    while (fimNome < xml.size() && xml[fimNome] != ' ' && xml[fimNome] != '>' && xml[fimNome] != '/' &&
           xml[fimNome] != '\t' && xml[fimNome] != '\r' && xml[fimNome] != '\n')
      ++fimNome;
    std::string_view qnome = xml.substr(q, fimNome - q);
    const std::size_t doisPontos = qnome.find(':');
    const std::string_view local =
        doisPontos == std::string_view::npos ? qnome : qnome.substr(doisPontos + 1);
    if (semCaixa ? !IguaisSemCaixa(local, nome) : local != nome) continue;
    const std::size_t fimTag = xml.find('>', fimNome);
    // An unterminated start tag ends the whole search as not found instead of trying later
    // elements.
    if (fimTag == std::string_view::npos) return {};
    TElemento e{true, xml.substr(p, fimTag - p + 1), {}};
    // A start tag ending in "/>" is self-closing: found, with empty content.
    if (xml[fimTag - 1] == '/') return e;
    const std::string fechamento = "</" + std::string(qnome) + ">";
    // The end tag is looked for with the same prefix as the start tag, and nesting is not
    // balanced, so the content runs to the first matching end tag.
    const std::size_t fim = xml.find(fechamento, fimTag + 1);
    if (fim == std::string_view::npos) return {};
    e.Conteudo = xml.substr(fimTag + 1, fim - fimTag - 1);
    return e;
  }
  return {};
}

// Value of attribute nome in a start tag, or empty when it is absent. A hit counts only when
// whitespace precedes it and '=' plus a quote follow at once. So searching "xmlns" skips
// "xmlns:soap=" and also "xmlns = '...'". The value runs to the next occurrence of the same quote
// character.
std::string Atributo(std::string_view tag, std::string_view nome) {
  for (std::size_t p = tag.find(nome); p != std::string_view::npos; p = tag.find(nome, p + 1)) {
    const std::size_t igual = p + nome.size();
    if (p == 0 || (tag[p - 1] != ' ' && tag[p - 1] != '\t' && tag[p - 1] != '\n') ||
        igual + 1 >= tag.size() || tag[igual] != '=' || (tag[igual + 1] != '"' && tag[igual + 1] != '\''))
      continue;
    const std::size_t fim = tag.find(tag[igual + 1], igual + 2);
    if (fim == std::string_view::npos) return {};
    return std::string(tag.substr(igual + 2, fim - igual - 2));
  }
  return {};
}

// The local name of a start tag ("<x:nome a='1'>" gives "nome").
std::string NomeLocal(std::string_view tag) {
  // When none of the delimiters occurs, find_first_of gives npos and the count covers the rest;
  // "<a>" gives "a".
  std::string_view nome = tag.substr(1, tag.find_first_of(" \t\r\n/>", 1) - 1);
  if (const std::size_t d = nome.find(':'); d != std::string_view::npos) nome.remove_prefix(d + 1);
  return std::string(nome);
}

// Text between the first element's tags, or empty when it is absent; any nested markup is returned
// as it stands.
std::string Texto(std::string_view xml, std::string_view nome) {
  return std::string(AcharElemento(xml, nome).Conteudo);
}

// Escapes only &, < and >; every other byte, control characters and non-UTF-8 bytes included,
// passes unchanged.
std::string Escapar(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  for (char c : t) {
    if (c == '&')
      r += "&amp;";
    else if (c == '<')
      r += "&lt;";
    else if (c == '>')
      r += "&gt;";
    else
      r += c;
  }
  return r;
}

// A layout whose only documented form is its WSDL's: strict mode takes its action and namespace alone.
TLeiaute ComoNoWsdl(std::string id, std::string versao, const std::string& doc, std::string servico,
                    std::string operacao, std::string cabecalho, std::string resultado, std::string raiz,
                    std::string dados) {
  TLeiaute l;
  l.Id = std::move(id);
  l.Versao = std::move(versao);
  l.NsDocumento = doc;
  // With doc ".../nfe" and servico "NFeStatusServico4", NsWsdl is ".../nfe/wsdl/NFeStatusServico4"
  // and the action appends "/nfeStatusServicoNF".
  l.NsWsdl = doc + "/wsdl/" + servico;
  l.Acao = l.NsWsdl + "/" + operacao;
  l.Cabecalho = std::move(cabecalho);
  l.Resultado = std::move(resultado);
  l.RaizResposta = std::move(raiz);
  l.Dados = std::move(dados);
  // Only Acoes and Namespaces are filled for the strict check, each with exactly one entry;
  // Corpos, Cabecalhos and ComCUF are not set here.
  l.Acoes = {l.Acao};
  l.Namespaces = {l.NsWsdl};
  return l;
}

TLeiaute LeiauteNFe(const std::string& versao, std::string_view nsCorpo) {
  const std::string doc = std::string(Portal) + "/nfe";
  // Versions are compared as strings, which orders d.dd values correctly: "3.10" < "4.00". The id
  // drops the dot, so "4.00" gives "nfe400". The 4.00 layout has no SOAP header element.
  if (versao >= "4.00")
    return ComoNoWsdl("nfe" + versao.substr(0, 1) + versao.substr(2), versao, doc, "NFeStatusServico4",
                      "nfeStatusServicoNF", "", "nfeResultMsg", "retConsStatServ", "nfeDadosMsg");
  const std::string id = "nfe" + versao.substr(0, 1) + versao.substr(2);
  // Bahia's own 3.10 service kept the first-generation names.
  if (nsCorpo == doc + "/wsdl/NfeStatusServico")
    return ComoNoWsdl(id, versao, doc, "NfeStatusServico", "nfeStatusServicoNF", "nfeCabecMsg",
                      "nfeStatusServicoNFResult", "retConsStatServ", "nfeDadosMsg");
  return ComoNoWsdl(id, versao, doc, "NfeStatusServico2", "nfeStatusServicoNF2", "nfeCabecMsg",
                    "nfeStatusServicoNF2Result", "retConsStatServ", "nfeDadosMsg");
}

TLeiaute LeiauteCTe(const std::string& versao) {
  const std::string doc = std::string(Portal) + "/cte";
  const std::string id = "cte" + versao.substr(0, 1) + versao.substr(2);
  // From 4.00 on, the reply has no header and the root is retConsStatServCTe; earlier versions use
  // cteCabecMsg and the root spelled retConsStatServCte.
  if (versao >= "4.00")
    return ComoNoWsdl(id, versao, doc, "CTeStatusServicoV4", "cteStatusServicoCT", "",
                      "cteStatusServicoCTResult", "retConsStatServCTe", "cteDadosMsg");
  return ComoNoWsdl(id, versao, doc, "CteStatusServico", "cteStatusServicoCT", "cteCabecMsg",
                    "cteStatusServicoCTResult", "retConsStatServCte", "cteDadosMsg");
}

TLeiaute LeiauteMDFe(const std::string& versao) {
  const std::string doc = std::string(Portal) + "/mdfe";
  // The service names are the same for every MDF-e version; only the id and Versao change, e.g.
  // "3.00" gives "mdfe300".
  return ComoNoWsdl("mdfe" + versao.substr(0, 1) + versao.substr(2), versao, doc, "MDFeStatusServico",
                    "mdfeStatusServicoMDF", "mdfeCabecMsg", "mdfeStatusServicoMDFResult",
                    "retConsStatServMDFe", "mdfeDadosMsg");
}

// A family asked for its status only, at layout 1.00, with the variants peers and official texts
// document for it: operations (the WSDL's first), more body namespaces, body elements (the WSDL's
// first), SOAP headers, whether the namespace alone is also taken as action, and cUF per its schema.
TLeiaute LeiauteSoStatus(const std::string& prefixo, const std::string& servico, const std::string& sufixo,
                         const std::vector<std::string>& operacoes, const std::vector<std::string>& outrosNs,
                         std::vector<std::string> corpos, std::vector<std::string> cabecalhos, bool acaoSoNs,
                         bool comCUF) {
  TLeiaute l;
  // The id is the prefix plus "100", e.g. "nf3e100"; ReconhecerPedido strips the last three
  // characters to get the prefix back.
  l.Id = prefixo + "100";
  l.Versao = "1.00";
  l.NsDocumento = std::string(Portal) + "/" + prefixo;
  l.NsWsdl = l.NsDocumento + "/wsdl/" + servico;
  // operacoes and corpos must not be empty because front() is read. Acao uses the first operation
  // and Dados uses the first body spelling.
  l.Acao = l.NsWsdl + "/" + operacoes.front();
  l.Resultado = prefixo + "ResultMsg";
  l.RaizResposta = "retConsStatServ" + sufixo;
  l.Dados = corpos.front();
  l.Namespaces = {l.NsWsdl};
  l.Namespaces.insert(l.Namespaces.end(), outrosNs.begin(), outrosNs.end());
  // Each namespace is paired with each operation, plus the bare namespace when acaoSoNs is set.
  // NF3e, with two operations and one namespace, accepts 2 actions. NFCom, with one operation, two
  // namespaces and acaoSoNs, accepts 4.
  for (const std::string& ns : l.Namespaces) {
    for (const std::string& op : operacoes) l.Acoes.push_back(ns + "/" + op);
    if (acaoSoNs) l.Acoes.push_back(ns);
  }
  l.Corpos = std::move(corpos);
  l.Cabecalhos = std::move(cabecalhos);
  l.ComCUF = comCUF;
  return l;
}

// NFCom: the SVRS WSDL; its MOC prints NFComDadosMsg and the namespace .../NFCom/wsdl/..., asks for no
// header, and Unimake/DFe sends MG, MS and MT the namespace alone as action. NF3e: the operation in two
// letter cases (felipebz/nfe and Unimake/DFe for SVRS and MT; Unimake/DFe for MG, MS, PR), no header or
// an empty one. BP-e: two letter cases (sped-bpe now and before), the namespace alone (Unimake/DFe), no
// header or bpeCabecMsg. DC-e: the namespace alone (Unimake/DFe) with an empty header, or dceCabecMsg.
const std::vector<TLeiaute>& LeiautesSoStatus() {
  // Built once, on the first call, and shared by ReconhecerPedido and LeiauteDoCaminho; in the
  // header lists, "" means no header and "vazio" means an empty one.
  static const std::vector<TLeiaute> leiautes = {
      LeiauteSoStatus("nfcom", "NFComStatusServico", "NFCom", {"nfcomStatusServicoNF"},
                      {std::string(Portal) + "/NFCom/wsdl/NFComStatusServico"},
                      {"nfcomDadosMsg", "NFComDadosMsg"}, {""}, true, false),
      LeiauteSoStatus("nf3e", "NF3eStatusServico", "NF3e", {"nf3eStatusServicoNF", "NF3eStatusServicoNF"}, {},
                      {"nf3eDadosMsg"}, {"", "vazio"}, false, false),
      LeiauteSoStatus("bpe", "BPeStatusServico", "BPe", {"bpeStatusServicoBP", "BPeStatusServicoBP"}, {},
                      {"bpeDadosMsg"}, {"", "bpeCabecMsg"}, true, false),
      LeiauteSoStatus("dce", "DCeStatusServico", "DCe", {"dceStatusServico"}, {}, {"dceDadosMsg"},
                      {"vazio", "dceCabecMsg"}, true, true),
  };
  return leiautes;
}

// The SOAP header as received: "" none, "vazio" one without elements, else its first element's name.
std::string FormaDoCabecalho(std::string_view envelope) {
  // Searches the whole envelope, so the first element named Header anywhere counts.
  const TElemento h = AcharElemento(envelope, "Header");
  if (!h.Achado) return {};
  const std::size_t p = h.Conteudo.find('<');
  // A header with no '<' inside, e.g. whitespace only or a self-closing Header, is reported as
  // "vazio".
  if (p == std::string_view::npos) return "vazio";
  const std::size_t fim = h.Conteudo.find_first_of(" \t\r\n/>", p + 1);
  // If no delimiter follows the name, the rest of the content is taken. "<nfeCabecMsg xmlns=...>"
  // gives "nfeCabecMsg".
  std::string_view nome = h.Conteudo.substr(p + 1, fim == std::string_view::npos ? fim : fim - p - 1);
  if (const std::size_t d = nome.find(':'); d != std::string_view::npos) nome.remove_prefix(d + 1);
  return std::string(nome);
}

// Accepts exactly d.dd: "4.00" passes, "4.0" and "10.00" fail.
bool VersaoValida(const std::string& v) {
  return v.size() == 4 && v[1] == '.' && std::isdigit(static_cast<unsigned char>(v[0])) &&
         std::isdigit(static_cast<unsigned char>(v[2])) && std::isdigit(static_cast<unsigned char>(v[3]));
}

}  // namespace

// Stops at the first failure with Reconhecido left unset and a Motivo. Otherwise the first family
// whose data element is in the Body decides Leiaute and VersaoSuportada.
TPedidoStatus ReconhecerPedido(std::string_view corpo) {
  TPedidoStatus p;
  const TElemento envelope = AcharElemento(corpo, "Envelope");
  if (!envelope.Achado) {
    p.Motivo = "Envelope SOAP não encontrado";
    return p;
  }
  // Both URIs are tested, and a later match overwrites an earlier one, so a tag naming both ends
  // up with NsSoap11.
  for (std::string_view ns : {NsSoap12, NsSoap11})
    if (envelope.TagAbertura.find(ns) != std::string_view::npos) p.NsEnvelope = std::string(ns);
  if (p.NsEnvelope.empty()) {
    p.Motivo = "namespace do envelope SOAP desconhecido";
    return p;
  }
  // Without a Body element its content is empty, so no family matches and the final Motivo is
  // returned.
  const TElemento body = AcharElemento(corpo, "Body");
  p.Cabecalho = FormaDoCabecalho(corpo);
  // What the document and the header say, read alike for every family.
  const auto ler = [&](const TElemento& dados, const TElemento& raiz, std::string_view elementoCabecalho) {
    p.NsCorpo = Atributo(dados.TagAbertura, "xmlns");
    p.Corpo = NomeLocal(dados.TagAbertura);
    // If the header element is absent, cab.Conteudo is empty, so every value read from it is
    // empty.
    const TElemento cab = AcharElemento(corpo, elementoCabecalho);
    p.TpAmb = Texto(raiz.Conteudo, "tpAmb");
    // Records whether a cUF element exists at all, even an empty one, for CUFForaDoSchema.
    p.CUFNoDocumento = AcharElemento(raiz.Conteudo, "cUF").Achado;
    p.CUF = Texto(raiz.Conteudo, "cUF");
    if (p.CUF.empty()) p.CUF = Texto(cab.Conteudo, "cUF");
    p.VersaoDados = Texto(cab.Conteudo, "versaoDados");
    std::string versao = Atributo(raiz.TagAbertura, "versao");
    if (!VersaoValida(versao)) versao = VersaoValida(p.VersaoDados) ? p.VersaoDados : "";
    return versao;
  };
  struct TFamilia {
    std::string_view Dados, Cabecalho, Raiz1, Raiz2;
  };
  // Families are tried in this order; CT-e accepts either spelling of its root, tried in the
  // listed order.
  static constexpr TFamilia familias[] = {
      {"nfeDadosMsg", "nfeCabecMsg", "consStatServ", ""},
      {"cteDadosMsg", "cteCabecMsg", "consStatServCTe", "consStatServCte"},
      {"mdfeDadosMsg", "mdfeCabecMsg", "consStatServMDFe", ""},
  };
  for (const TFamilia& f : familias) {
    const TElemento dados = AcharElemento(body.Conteudo, f.Dados);
    if (!dados.Achado) continue;
    TElemento raiz = AcharElemento(dados.Conteudo, f.Raiz1);
    if (!raiz.Achado && !f.Raiz2.empty()) raiz = AcharElemento(dados.Conteudo, f.Raiz2);
    if (!raiz.Achado) {
      p.Motivo = "documento de consulta de status não encontrado em " + std::string(f.Dados);
      return p;
    }
    std::string versao = ler(dados, raiz, f.Cabecalho);
    // A request with no usable version is treated as 4.00. For MDF-e that gives the unsupported
    // layout mdfe400, so MontarDocumento answers 239 when tpAmb is present.
    if (versao.empty()) versao = "4.00";
    if (f.Dados == "nfeDadosMsg") {
      // Below 4.00, the body namespace also picks the NF-e layout: the first-generation namespace
      // selects the older names.
      p.Leiaute = LeiauteNFe(versao, p.NsCorpo);
      p.VersaoSuportada = versao == "3.10" || versao == "4.00";
    } else if (f.Dados == "cteDadosMsg") {
      p.Leiaute = LeiauteCTe(versao);
      p.VersaoSuportada = versao == "3.00" || versao == "4.00";
    } else {
      p.Leiaute = LeiauteMDFe(versao);
      p.VersaoSuportada = versao == "1.00" || versao == "3.00";
    }
    p.Reconhecido = true;
    return p;
  }
  // The families asked for their status only: the body element in any of its spellings.
  for (const TLeiaute& l : LeiautesSoStatus()) {
    // Case-insensitive, so "nfcomDadosMsg" and "NFComDadosMsg" both match; l.Dados holds only the
    // first spelling.
    const TElemento dados = AcharElemento(body.Conteudo, l.Dados, true);
    if (!dados.Achado) continue;
    // The request root is derived from the reply root, e.g. "retConsStatServNF3e" gives
    // "consStatServNF3e".
    const std::string nomeRaiz =
        "consStatServ" + l.RaizResposta.substr(std::string_view("retConsStatServ").size());
    const TElemento raiz = AcharElemento(dados.Conteudo, nomeRaiz);
    if (!raiz.Achado) {
      p.Motivo = "documento de consulta de status não encontrado em " + l.Dados;
      return p;
    }
    // "bpe100" gives "bpe", so the header element read is "bpeCabecMsg".
    const std::string prefixo = l.Id.substr(0, l.Id.size() - 3);
    // Supported only when the version read is exactly the layout's "1.00"; a missing or malformed
    // version reads as empty and so counts as unsupported.
    p.VersaoSuportada = ler(dados, raiz, prefixo + "CabecMsg") == l.Versao;
    p.Leiaute = l;
    p.Reconhecido = true;
    return p;
  }
  p.Motivo =
      "elemento de dados de status (nfeDadosMsg, cteDadosMsg, mdfeDadosMsg, nfcomDadosMsg, nf3eDadosMsg, "
      "bpeDadosMsg, dceDadosMsg) não encontrado";
  return p;
}

// Returns the first rejection text, checked in this order: action, body namespace, body element
// name, SOAP header. Returns empty when the request fits the layout. The element and header checks
// run only when the layout lists allowed values.
std::string RecusaEstrita(const TPedidoStatus& pedido, std::string_view acao) {
  const TLeiaute& l = pedido.Leiaute;
  const auto tem = [](const std::vector<std::string>& v, std::string_view x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  };
  if (!tem(l.Acoes, acao)) return "The action '" + std::string(acao) + "' was not recognized.";
  if (!tem(l.Namespaces, pedido.NsCorpo))
    return "Server did not recognize the namespace '" + pedido.NsCorpo + "'.";
  if (!l.Corpos.empty() && !tem(l.Corpos, pedido.Corpo))
    return "Server did not recognize the value of the element '" + pedido.Corpo + "'.";
  // For NF3e, {"", "vazio"} accepts no header or an empty one, while a "bpeCabecMsg" header is
  // refused.
  if (!l.Cabecalhos.empty() && !tem(l.Cabecalhos, pedido.Cabecalho))
    return "SOAP header '" + (pedido.Cabecalho.empty() ? std::string("(nenhum)") : pedido.Cabecalho) +
           "' was not understood.";
  return {};
}

bool CUFForaDoSchema(const TPedidoStatus& pedido) {
  // True only when ComCUF holds a value that differs from the document's cUF presence. DC-e (true)
  // flags a missing cUF; NFCom, NF3e and BP-e (false) flag a present one.
  return pedido.Leiaute.ComCUF && *pedido.Leiaute.ComCUF != pedido.CUFNoDocumento;
}

std::string MontarDocumento(const TPedidoStatus& pedido, const TAcao& acao, std::string_view dhRecbto) {
  const TLeiaute& l = pedido.Leiaute;
  // Request problems override the scenario: a missing tpAmb gives 215, otherwise an unsupported
  // version gives 239. The scenario's xMotivo and cStat text are then dropped unless its cStat is
  // that same number.
  int cStat = acao.CStat;
  if (pedido.TpAmb.empty())
    cStat = 215;
  else if (!pedido.VersaoSuportada)
    cStat = 239;
  const std::string xMotivo = cStat == acao.CStat && acao.XMotivo ? *acao.XMotivo : XMotivoPadrao(cStat);
  // A missing cUF is written as "0", both here and in MontarResposta's header.
  const std::string cUF = pedido.CUF.empty() ? "0" : pedido.CUF;

  // SVRS writes the CT-e reply's namespace before the version; the other authorisers the other way round.
  const std::string versao = " versao=\"" + l.Versao + "\"", ns = " xmlns=\"" + l.NsDocumento + "\"";
  // rfind at position 0 is a prefix test, so every CT-e id puts xmlns before versao.
  const bool nsPrimeiro = l.Id.rfind("cte", 0) == 0;
  std::string r = "<" + l.RaizResposta + (nsPrimeiro ? ns + versao : versao + ns) + ">";
  // A request without tpAmb is answered with 2.
  r += "<tpAmb>" + Escapar(pedido.TpAmb.empty() ? "2" : pedido.TpAmb) + "</tpAmb>";
  r += "<verAplic>QUOREL-SIM-1.0</verAplic>";
  r += "<cStat>" +
       (cStat == acao.CStat && acao.CStatTexto ? Escapar(*acao.CStatTexto) : std::to_string(cStat)) +
       "</cStat>";
  // Each reference is 6 bytes and the loop stops at or past Tamanho. Tamanho 10 gives 2
  // references, 12 bytes, an overshoot of at most five.
  if (acao.Falha == TFalha::Entidades) {
    // A flood of character references, written as a server writes them (not escaped again).
    std::string referencias;
    referencias.reserve(acao.Tamanho + 8);
    while (referencias.size() < acao.Tamanho) referencias += "&#x41;";
    r += "<xMotivo>" + referencias + "</xMotivo>";
  } else {
    r += "<xMotivo>" + Escapar(xMotivo) + "</xMotivo>";
  }
  r += "<cUF>" + Escapar(cUF) + "</cUF>";
  // dhRecbto goes in unescaped, exactly as the caller formatted it.
  r += "<dhRecbto>" + std::string(dhRecbto) + "</dhRecbto>";
  r += "<tMed>" + std::to_string(acao.tMed) + "</tMed>";
  if (acao.DhRetorno) r += "<dhRetorno>" + Escapar(*acao.DhRetorno) + "</dhRetorno>";
  if (acao.XObs) r += "<xObs>" + Escapar(*acao.XObs) + "</xObs>";
  r += "</" + l.RaizResposta + ">";
  return r;
}

std::string MontarResposta(const TPedidoStatus& pedido, const TAcao& acao, std::string_view dhRecbto) {
  const TLeiaute& l = pedido.Leiaute;
  // The reply reuses the request's SOAP envelope URI.
  std::string r = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap=")" + pedido.NsEnvelope +
                  R"(" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
                  R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema">)";
  // Layouts with an empty Cabecalho get no Header element; for NF-e and CT-e the layout functions
  // set it empty from 4.00 on.
  if (!l.Cabecalho.empty()) {
    const std::string cUF = pedido.CUF.empty() ? "0" : pedido.CUF;
    // versaoDados echoes the request's value and falls back to the layout version.
    r += "<soap:Header><" + l.Cabecalho + " xmlns=\"" + l.NsWsdl + "\"><cUF>" + Escapar(cUF) +
         "</cUF><versaoDados>" + Escapar(pedido.VersaoDados.empty() ? l.Versao : pedido.VersaoDados) +
         "</versaoDados></" + l.Cabecalho + "></soap:Header>";
  }
  r +=
      "<soap:Body><" + l.Resultado + " xmlns=\"" + l.NsWsdl + "\">" + MontarDocumento(pedido, acao, dhRecbto);
  r += "</" + l.Resultado + "></soap:Body></soap:Envelope>";
  return r;
}

std::string MontarFalhaSoap(std::string_view nsEnvelope, std::string_view texto) {
  // Only the SOAP 1.1 URI selects faultcode/faultstring. Any other value, empty or unknown
  // included, gets the SOAP 1.2 Code/Reason form.
  const bool soap11 = nsEnvelope == NsSoap11;
  std::string r = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap=")" +
                  std::string(soap11 ? NsSoap11 : NsSoap12) +
                  R"(" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
                  R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema"><soap:Body><soap:Fault>)";
  if (soap11) {
    r += "<faultcode>soap:Server</faultcode><faultstring>" + Escapar(texto) + "</faultstring><detail />";
  } else {
    r += R"(<soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>)"
         R"(<soap:Text xml:lang="en">)" +
         Escapar(texto) + "</soap:Text></soap:Reason><soap:Detail />";
  }
  r += "</soap:Fault></soap:Body></soap:Envelope>";
  return r;
}

std::string PaginaHtml(int status, std::string_view titulo) {
  // The status and escaped title appear in both the title and the heading as "status - title".
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::to_string(status) + " - " +
         Escapar(titulo) + "</title></head><body><h1>" + std::to_string(status) + " - " + Escapar(titulo) +
         "</h1><p>Simulador SEFAZ do Quorel.</p></body></html>";
}

std::optional<TLeiaute> LeiauteDoCaminho(std::string_view caminho) {
  // Takes the last path segment up to its first dot; a path without '/' is taken whole, since npos
  // + 1 wraps to 0. "/ws/NFeStatusServico4.asmx" matches the service name at the end of NsWsdl
  // case-insensitively and gives the NF-e 4.00 layout; no match gives nullopt.
  std::string_view nome = caminho.substr(caminho.rfind('/') + 1);
  nome = nome.substr(0, nome.find('.'));
  const std::string nfe = std::string(Portal) + "/nfe";
  std::vector<TLeiaute> candidatos = {
      LeiauteNFe("4.00", ""), LeiauteNFe("3.10", ""), LeiauteNFe("3.10", nfe + "/wsdl/NfeStatusServico"),
      LeiauteCTe("4.00"),     LeiauteCTe("3.00"),     LeiauteMDFe("3.00")};
  // LeiautesSoStatus returns the same static vector each time, so both iterators belong to one
  // vector.
  candidatos.insert(candidatos.end(), LeiautesSoStatus().begin(), LeiautesSoStatus().end());
  for (const TLeiaute& l : candidatos)
    if (IguaisSemCaixa(nome, std::string_view(l.NsWsdl).substr(l.NsWsdl.rfind('/') + 1))) return l;
  return std::nullopt;
}

std::string MontarWsdl(const TLeiaute& l, std::string_view endereco, std::string_view nsAlvo) {
  // A non-empty nsAlvo replaces the target namespace and the soapAction base; element names,
  // service and operation still come from the layout.
  const std::string ns = nsAlvo.empty() ? l.NsWsdl : std::string(nsAlvo);
  const std::string servico = l.NsWsdl.substr(l.NsWsdl.rfind('/') + 1);
  const std::string operacao = l.Acao.substr(l.Acao.rfind('/') + 1);
  const std::string& dados = l.Dados;
  const std::string elemento = R"(<s:element name="%"><s:complexType mixed="true"><s:sequence><s:any/>)"
                               R"(</s:sequence></s:complexType></s:element>)";
  const auto com = [&](std::string modelo, const std::string& nome) {
    // Fills the template's single '%' placeholder with the element name.
    return modelo.replace(modelo.find('%'), 1, nome);
  };
  std::string w = R"(<?xml version="1.0" encoding="utf-8"?>)";
  w += R"(<wsdl:definitions xmlns:s="http://www.w3.org/2001/XMLSchema" )"
       R"(xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/" xmlns:tns=")" +
       ns + R"(" targetNamespace=")" + ns + R"(" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/">)";
  w += R"(<wsdl:types><s:schema elementFormDefault="qualified" targetNamespace=")" + ns + R"(">)" +
       com(elemento, dados) + com(elemento, l.Resultado) + "</s:schema></wsdl:types>";
  w += R"(<wsdl:message name=")" + operacao + R"(Soap12In"><wsdl:part name=")" + dados +
       R"(" element="tns:)" + dados + R"("/></wsdl:message>)";
  w += R"(<wsdl:message name=")" + operacao + R"(Soap12Out"><wsdl:part name=")" + l.Resultado +
       R"(" element="tns:)" + l.Resultado + R"("/></wsdl:message>)";
  w += R"(<wsdl:portType name=")" + servico + R"(Soap12"><wsdl:operation name=")" + operacao +
       R"("><wsdl:input message="tns:)" + operacao + R"(Soap12In"/><wsdl:output message="tns:)" + operacao +
       R"(Soap12Out"/></wsdl:operation></wsdl:portType>)";
  w += R"(<wsdl:binding name=")" + servico + R"(Soap12" type="tns:)" + servico +
       R"(Soap12"><soap12:binding transport="http://schemas.xmlsoap.org/soap/http"/>)";
  // The advertised soapAction is ns + "/" + operation, so with nsAlvo set it differs from l.Acao.
  w += R"(<wsdl:operation name=")" + operacao + R"("><soap12:operation soapAction=")" + ns + "/" + operacao +
       R"(" style="document"/><wsdl:input><soap12:body use="literal"/></wsdl:input>)"
       R"(<wsdl:output><soap12:body use="literal"/></wsdl:output></wsdl:operation></wsdl:binding>)";
  w += R"(<wsdl:service name=")" + servico + R"("><wsdl:port name=")" + servico + R"(Soap12" binding="tns:)" +
       servico + R"(Soap12"><soap12:address location=")" + Escapar(endereco) +
       R"("/></wsdl:port></wsdl:service></wsdl:definitions>)";
  return w;
}

std::string TipoConteudoSoap(std::string_view nsEnvelope) {
  // Only the SOAP 1.1 URI gets text/xml; every other value gets the SOAP 1.2 media type.
  return nsEnvelope == NsSoap11 ? "text/xml; charset=utf-8" : "application/soap+xml; charset=utf-8";
}

}  // namespace quorel::sim
