#pragma once
// The status addresses of a service address table as rows a person can read: family, place,
// environment, the authoriser that answers, the URL, where the URL comes from and when it was last
// confirmed. Read from the table the program really uses (the embedded one or the user's file), with
// the same one-level "Usar" the calls follow.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/Wsdl.h"
#include "xml/Codigos.h"
#include "xml/TMemIni.h"

namespace quorel {

struct TLinhaServico {
  std::string Familia;  // the sections' model name: "NFe", "NFCe", "CTe", "MDFe"
  std::string Local;    // the place of the section asked for: a UF ("SP") or a shared authoriser ("SVC-AN")
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  std::string Autorizador;  // the place of the section that holds the URL (Local itself, or its "Usar")
  std::string Servico;      // "NfeStatusServico"
  std::string Versao;       // "4.00"; the newest the section lists
  std::string URL;
  std::string Fonte;       // "Fonte.<chave>"; empty when the table does not say
  std::string Confirmado;  // "Confirmado.<chave>" (AAAA-MM-DD); empty when never confirmed
  // What the endpoint's WSDL should say: the official facts of its service and version; where only
  // peers' facts exist, those with the namespace and operation the table gives this authoriser
  // (dfe/ProtocoloStatus.h). Nullopt for a service or version without known facts.
  std::optional<TFatosWsdl> Fatos;

  bool EhUF() const;  // Local is one of the 27 UFs
};

// Every section <modelo>_<place>_<P|H> of the table that holds a status key ("...StatusServico_<versão>")
// or points at one with "Usar", in the table's order; a section that reaches no address is left out.
// Never raises but std::bad_alloc (a protocol key spelled wrong leaves the peers' facts as they are: the
// call itself reports it).
std::vector<TLinhaServico> LinhasDeStatus(const TMemIni& tabela, std::string_view modelo);

// The address of a row asked for its service description (URL + "?wsdl"). Never raises.
std::string EnderecoDoWsdl(std::string_view url);

}  // namespace quorel
