/*
 * Builds how a status call goes on the wire. ProtocoloDosFatos starts from a service's WSDL facts,
 * and AplicarProtocoloDaTabela overrides each field the address table gives for the key, after
 * checking its value. ResolverProtocolo chains the two. SoapAction and WrappersDoProtocolo derive
 * the action and the reply wrapper names from the result. The two checkers keep table values that
 * would break markup or the action out of the protocol.
 */
#include "dfe/ProtocoloStatus.h"

#include "xml/Codigos.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

// A name as the wire takes it: letters, digits, '_', '-' and '.', not starting with a digit.
bool NomeXml(std::string_view s) {
  // Only a leading digit is refused; a leading '_', '-' or '.' passes.
  if (s.empty() || (s.front() >= '0' && s.front() <= '9')) return false;
  for (const char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-' || c == '.'))
      return false;
  return true;
}

// A namespace goes into an attribute and the action: no blanks, quotes or markup.
bool NamespaceValido(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&')
      return false;
  return true;
}

}  // namespace

std::string TProtocoloStatus::SoapAction() const {
  // Namespace "urn:svc" and Operacao "Op" give "urn:svc/Op" under faOperacao, and "urn:svc" under
  // faNamespace.
  return Acao == TFormaAcao::faNamespace ? Namespace : Namespace + "/" + Operacao;
}

TProtocoloStatus ProtocoloDosFatos(const TFatosWsdl& Fatos, bool CUF) {
  TProtocoloStatus p;
  p.Namespace = Fatos.Namespace;
  p.Operacao = Fatos.Operacao;
  p.Corpo = Fatos.Corpo;
  // With no header in the WSDL, the defaults csNenhum and an empty ElementoCabecalho stay.
  if (!Fatos.Cabecalho.empty()) {
    p.Cabecalho = TCabecalhoSoap::csCabecMsg;
    p.ElementoCabecalho = Fatos.Cabecalho;
  }
  p.CUF = CUF;
  return p;
}

std::optional<std::string> AplicarProtocoloDaTabela(const TMemIni& Tabela, const std::string& Secao,
                                                    const std::string& Chave, TProtocoloStatus& Protocolo) {
  // Reads key "<campo>.<Chave>", trimmed; an empty result leaves that field as it was.
  const auto valor = [&](std::string_view campo) {
    return Aparar(Tabela.LerString(Secao, std::string(campo) + "." + Chave));
  };
  const auto recusa = [&](std::string_view campo, const std::string& v, std::string_view aceitos) {
    return "Valor inválido em [" + Secao + "] " + std::string(campo) + "." + Chave + ": \"" + v + "\" (" +
           std::string(aceitos) + ")";
  };

  if (const std::string v = valor("Namespace"); !v.empty()) {
    if (!NamespaceValido(v)) return recusa("Namespace", v, "um URI, sem espaços nem aspas");
    Protocolo.Namespace = v;
  }
  if (const std::string v = valor("Operacao"); !v.empty()) {
    if (!NomeXml(v)) return recusa("Operacao", v, "um nome XML");
    Protocolo.Operacao = v;
  }
  if (const std::string v = valor("Acao"); !v.empty()) {
    // The comparison ignores case, so "OPERACAO" also picks faOperacao.
    if (IguaisSemCaixa(v, "operacao"))
      Protocolo.Acao = TFormaAcao::faOperacao;
    else if (IguaisSemCaixa(v, "namespace"))
      Protocolo.Acao = TFormaAcao::faNamespace;
    else
      return recusa("Acao", v, "use operacao ou namespace");
  }
  if (const std::string v = valor("Corpo"); !v.empty()) {
    if (!NomeXml(v)) return recusa("Corpo", v, "um nome XML");
    Protocolo.Corpo = v;
  }
  if (const std::string v = valor("Cabecalho"); !v.empty()) {
    // The keywords are tested before NomeXml, so a header element named "nenhum" or "vazio" cannot
    // be set.
    if (IguaisSemCaixa(v, "nenhum")) {
      Protocolo.Cabecalho = TCabecalhoSoap::csNenhum;
      Protocolo.ElementoCabecalho.clear();
    } else if (IguaisSemCaixa(v, "vazio")) {
      Protocolo.Cabecalho = TCabecalhoSoap::csVazio;
      Protocolo.ElementoCabecalho.clear();
    } else if (NomeXml(v)) {
      Protocolo.Cabecalho = TCabecalhoSoap::csCabecMsg;
      Protocolo.ElementoCabecalho = v;
    } else {
      return recusa("Cabecalho", v, "use nenhum, vazio ou o elemento do cabeçalho");
    }
  }
  if (const std::string v = valor("cUF"); !v.empty()) {
    if (IguaisSemCaixa(v, "sim"))
      Protocolo.CUF = true;
    else if (IguaisSemCaixa(v, "nao") || v == "não")
      Protocolo.CUF = false;
    else
      return recusa("cUF", v, "use sim ou nao");
  }
  return std::nullopt;
}

std::optional<std::string> ResolverProtocolo(const TMemIni& Tabela, const TChaveServico& Onde,
                                             const std::string& Servico, const std::string& Versao, bool CUF,
                                             TProtocoloStatus& Protocolo) {
  const std::optional<TFatosWsdl> fatos = FatosWsdl(Servico, Versao);
  // Protocolo is left unchanged when the service and version have no facts.
  if (!fatos) return "Protocolo do serviço " + Servico + " versão " + Versao + " desconhecido";
  // Protocolo is overwritten whole before the table applies, so fields from an earlier call do not
  // carry over.
  Protocolo = ProtocoloDosFatos(*fatos, CUF);
  return AplicarProtocoloDaTabela(Tabela, Onde.Secao, Onde.Chave, Protocolo);
}

std::array<std::string, 2> WrappersDoProtocolo(const TProtocoloStatus& Protocolo) {
  constexpr std::string_view dados = "DadosMsg";
  std::string resultado = Protocolo.Corpo;
  // The body must be longer than the suffix, which is matched without case: "nfeDadosMsg" gives
  // "nfeResultMsg", while "DadosMsg" alone stays as it is.
  if (resultado.size() > dados.size() &&
      IguaisSemCaixa(std::string_view(resultado).substr(resultado.size() - dados.size()), dados))
    resultado.replace(resultado.size() - dados.size(), dados.size(), "ResultMsg");
  // The operation keeps its letter case: "Op" gives "OpResult".
  return {resultado, Protocolo.Operacao + "Result"};
}

}  // namespace quorel
