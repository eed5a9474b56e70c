/*
 * Gives the folder name for an event type by using the enumerator's numeric value as an index into
 * a fixed table of names. A static_assert ties the table's size to the enum, so the build fails
 * when the two counts differ. Indices 7 and 12 both map to "EPEC", so those two event types share
 * a folder.
 */
#include "dfe/NomePastaEvento.h"

#include <array>
#include <string_view>

namespace quorel {

namespace {
// In the order of TdoxTpEvento.
constexpr std::array<std::string_view, 34> kPastas = {"CCe",
                                                      "Cancelamento",
                                                      "Confirmacao",
                                                      "Ciencia",
                                                      "Desconhecimento",
                                                      "NaoRealizada",
                                                      "Encerramento",
                                                      "EPEC",
                                                      "IncCondutor",
                                                      "Multimodal",
                                                      "RegPassagem",
                                                      "RegPassagemBRId",
                                                      "EPEC",
                                                      "RegCTe",
                                                      "RegPassagemNFeCancelado",
                                                      "RegPassagemNFeRFID",
                                                      "CTeCancelado",
                                                      "MDFeCancelado",
                                                      "VistoriaSuframa",
                                                      "PedProrrog1",
                                                      "PedProrrog2",
                                                      "CanPedProrrog1",
                                                      "CanPedProrrog2",
                                                      "EventoFiscoPP1",
                                                      "EventoFiscoPP2",
                                                      "EventoFiscoCPP1",
                                                      "EventoFiscoCPP2",
                                                      "RegPassagemNFe",
                                                      "ConfInternalizacao",
                                                      "CTeAutorizado",
                                                      "MDFeAutorizado",
                                                      "PrestDesacordo",
                                                      "GTV",
                                                      ""};
// Only the count is checked: an enumerator inserted in the middle keeps the size right but shifts
// every later name. The table must follow the enum's order by hand.
static_assert(kPastas.size() == static_cast<std::size_t>(TdoxTpEvento::teMDFeAutorizado2) + 1);
}  // namespace

std::string NomePastaEvento(TdoxTpEvento tipoEvento) {
  // An enum value cast from an integer outside the table gives an empty string instead of a read
  // past the array.
  const auto i = static_cast<std::size_t>(tipoEvento);
  return i < kPastas.size() ? std::string(kPastas[i]) : std::string();
}

}  // namespace quorel
