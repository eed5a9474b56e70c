#pragma once
// Asks the NF3e authoriser whether its services are in operation.

#include "dfe/TZeltNF3e.h"

namespace quorel {

using TNF3eStatusServico = TStatusServicoTabela<TTracosNF3e>;

}  // namespace quorel
