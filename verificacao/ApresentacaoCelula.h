#pragma once
// How a panorama cell is drawn, chosen once for both front ends: the icon of the image list and the
// toolkit colour the rows use for the same outcome, a stable machine name and a short human text.
// The window paints them, the command line prints its own marks for them.

#include <cstdint>
#include <string_view>

namespace quorel {

enum class TEstadoCelula;  // verificacao/TPanorama.h

struct TApresentacaoCelula {
  int Icone;                   // index into the image list; -1: no icon (the cell was left out)
  std::uint32_t Cor;           // 0x00BBGGRR, or clWindowText
  std::string_view Nome;       // "em-operacao", "falha", ...
  std::string_view Descricao;  // "em operação", "fora de operação", ...
};

// Never raises.
TApresentacaoCelula ApresentacaoDaCelula(TEstadoCelula e) noexcept;

}  // namespace quorel
