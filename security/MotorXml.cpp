/*
 * Keeps the registered XML engine in one atomic pointer: registration stores it with release
 * order, and MotorXml loads it with acquire order and raises while it is null.
 */
#include "security/MotorXml.h"

#include <atomic>

#include "xml/Excecoes.h"

namespace quorel {

namespace {

std::atomic<const TMotorXml*> gMotor{nullptr};

}  // namespace

void RegistrarMotorXml(const TMotorXml& Motor) noexcept {
  gMotor.store(&Motor, std::memory_order_release);
}

const TMotorXml& MotorXml() {
  const TMotorXml* m = gMotor.load(std::memory_order_acquire);
  if (!m) throw EZeltDFeException("Assinatura e validação de XML não disponíveis neste programa");
  return *m;
}

}  // namespace quorel
