#pragma once
// Asks the DC-e authoriser whether its services are in operation.

#include "dfe/TZeltDCe.h"

namespace quorel {

using TDCeStatusServico = TStatusServicoTabela<TTracosDCe>;

}  // namespace quorel
