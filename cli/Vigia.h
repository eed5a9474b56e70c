#pragma once
// The panorama of quorel-status run once, or round after round (--intervalo, --rodadas): each round
// printed, recorded and compared; a replaced PFX loaded again before the next round.

#include <chrono>
#include <iosfwd>
#include <string>

#include "cli/OpcoesLinha.h"

namespace quorel::cli {

using TRelogioVigia = std::chrono::steady_clock;

// When the next round of a watch starts: `intervalo` after the start of the last one, and never before
// the rate rules let the endpoints it asked (`chamou`) be asked again, TLimiteChamadas::kIntervaloMinimo
// after the round's `fim`. At the minimum interval a round so starts the few seconds the last one took
// later, rather than finding every endpoint still waiting and being skipped. Never raises.
TRelogioVigia::time_point ProximaRodada(TRelogioVigia::time_point inicio, TRelogioVigia::time_point fim,
                                        std::chrono::seconds intervalo, bool chamou) noexcept;

// A file a watch keeps an eye on: replaced when its size, modification time or identity (device and
// inode: a new file renamed over it) changed.
class TArquivoVigiado {
 public:
  // Takes the file's state now; an empty name watches nothing.
  explicit TArquivoVigiado(std::string arquivo);
  const std::string& Arquivo() const { return FArquivo; }
  // True once for each change since the state last taken, which it takes anew. Never raises.
  bool Mudou();

 private:
  struct TEstado {
    bool Existe = false;
    unsigned long long Dispositivo = 0, Inode = 0, Tamanho = 0;
    long long ModificadoNs = 0;
    bool operator==(const TEstado&) const = default;
  };
  TEstado Estado() const;

  std::string FArquivo;
  TEstado FVisto;
};

// Runs the panorama once, or o.Rodadas rounds, or until a signal; with --intervalo each round starts
// at ProximaRodada, with --rodadas alone one second after the last. 0 every cell of the last round in
// operation, 1 otherwise.
int ExecutarPanorama(const TOpcoesLinha& o, std::ostream& saida);

}  // namespace quorel::cli
