#pragma once
// Asks the NFCom authoriser whether its services are in operation.

#include "dfe/TZeltNFCom.h"

namespace quorel {

using TNFComStatusServico = TStatusServicoTabela<TTracosNFCom>;

}  // namespace quorel
