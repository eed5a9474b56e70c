#pragma once
// How a status call goes on the wire to one authoriser: the service namespace (of the body element
// and of the action), the operation, the form of the action, the body element, the SOAP header and
// whether the request document carries cUF. Peer tables disagree on some of these from one
// authoriser to another (the operation's letter case, an action without the operation, a header or
// none): the address table says them per status key, beside its URL, and what it does not say is
// the service's WSDL facts (dfe/Wsdl.h) and the request document's own schema.
//
// The keys, in the section that holds the URL of status key K ("NF3eStatusServico_1.00"):
//   Namespace.K  the service namespace
//   Operacao.K   the operation, with its letter case
//   Acao.K       "operacao" (namespace + "/" + operation, the WSDL form) or "namespace" (alone)
//   Corpo.K      the body element
//   Cabecalho.K  "nenhum", "vazio" (an empty SOAP header) or the header element, which then holds
//                cUF and versaoDados
//   cUF.K        "sim" or "nao": cUF in the request document

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dfe/TZeltDFe.h"
#include "dfe/Wsdl.h"
#include "xml/TMemIni.h"

namespace quorel {

enum class TFormaAcao : std::uint8_t { faOperacao, faNamespace };
enum class TCabecalhoSoap : std::uint8_t { csNenhum, csVazio, csCabecMsg };

struct TProtocoloStatus {
  std::string Namespace;
  std::string Operacao;
  TFormaAcao Acao = TFormaAcao::faOperacao;
  std::string Corpo;
  TCabecalhoSoap Cabecalho = TCabecalhoSoap::csNenhum;
  std::string ElementoCabecalho;  // csCabecMsg only
  bool CUF = false;

  // The action as sent: "<namespace>/<operation>", or the namespace alone.
  std::string SoapAction() const;

  friend bool operator==(const TProtocoloStatus&, const TProtocoloStatus&) = default;
};

// The WSDL's form of the service: its namespace, operation, body element and header, the action
// with the operation; cUF as the request's schema says.
TProtocoloStatus ProtocoloDosFatos(const TFatosWsdl& Fatos, bool CUF);

// Sets on Protocolo what section `Secao` says for status key `Chave` (keys above). Returns the
// Portuguese line naming the first key whose value cannot be read (Protocolo then holds what came
// before it), or nullopt. Never raises but std::bad_alloc.
std::optional<std::string> AplicarProtocoloDaTabela(const TMemIni& Tabela, const std::string& Secao,
                                                    const std::string& Chave, TProtocoloStatus& Protocolo);

// The protocol of the status key the address table holds at `Onde` for service `Servico` version
// `Versao`: the WSDL facts of that service and version (dfe/Wsdl.h), cUF as the request's schema says
// (CUF), then what the table says beside the key. Returns why it cannot (no facts for that version, a
// key spelled wrong), or nullopt. Never raises but std::bad_alloc.
std::optional<std::string> ResolverProtocolo(const TMemIni& Tabela, const TChaveServico& Onde,
                                             const std::string& Servico, const std::string& Versao, bool CUF,
                                             TProtocoloStatus& Protocolo);

// The reply wrappers to look for: "<prefix>ResultMsg" beside a body "<prefix>DadosMsg", and
// "<operation>Result". Never raises but std::bad_alloc.
std::array<std::string, 2> WrappersDoProtocolo(const TProtocoloStatus& Protocolo);

}  // namespace quorel
