#pragma once
// Asks the BP-e authoriser whether its services are in operation.

#include "dfe/TZeltBPe.h"

namespace quorel {

using TBPeStatusServico = TStatusServicoTabela<TTracosBPe>;

}  // namespace quorel
