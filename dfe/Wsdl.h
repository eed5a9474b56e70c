#pragma once
// What a status endpoint's WSDL (its reply to "?wsdl") says, and whether that is the service the
// calls expect: the target namespace, the operation and a SOAP 1.2 binding of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorel {

// What was read of a WSDL. Names are the server's, unchecked: show them through TextoVisivel.
struct TWsdlLido {
  bool EhWsdl = false;  // the document element is WSDL 1.1's definitions
  std::string TargetNamespace;
  std::vector<std::string> Operacoes;  // of the port types, in document order
  struct TOperacaoSoap12 {
    std::string Nome;
    std::string Acao;  // soapAction of its soap12:operation; empty when none
  };
  std::vector<TOperacaoSoap12> OperacoesSoap12;  // of the bindings that are SOAP 1.2 bindings
};

// Reads the document element, the port types and the bindings; anything else is skipped. A text whose
// document element is not WSDL's definitions, that is no well-nested XML, or that nests deeper than any
// WSDL does, reads as no WSDL (everything empty). Never raises but std::bad_alloc; time and memory
// linear in the text.
TWsdlLido LerWsdl(std::string_view texto);

// The description of a status service: what its WSDL says. Official when a WSDL published by an
// authoriser shows it; otherwise only peers' tables and code say it (P), kept as data until an official
// WSDL is found.
struct TFatosWsdl {
  std::string Namespace;  // "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"
  std::string Operacao;   // "nfeStatusServicoNF"
  std::string Corpo;      // the request's body element, "nfeDadosMsg"
  std::string Cabecalho;  // the request's header element; empty when the service has none
  bool Oficial = true;
};

// The WSDL facts of a status service key of the address table (service name without letter case,
// layout version): official for NF-e/NFC-e 4.00 and 3.10, CT-e 4.00 and 3.00, MDF-e 3.00 and 1.00,
// NFCom 1.00; from peers for NF3e, BP-e and DC-e 1.00, which publish no WSDL found so far. Nullopt for
// anything else. Never raises.
std::optional<TFatosWsdl> FatosWsdl(std::string_view servico, std::string_view versao);
// The same, official facts only. Never raises.
std::optional<TFatosWsdl> FatosWsdlOficiais(std::string_view servico, std::string_view versao);

// What differs between the WSDL read and the official facts, one Portuguese line each; empty when it
// is that service: the target namespace, the operation in a port type, the operation in a SOAP 1.2
// binding with the action namespace + "/" + operation. Never raises but std::bad_alloc.
std::vector<std::string> DiferencasWsdl(const TFatosWsdl& esperado, const TWsdlLido& lido);

}  // namespace quorel
