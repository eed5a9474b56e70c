#pragma once
// What every family component adds to the base the same way: its configuration class, its status
// value with the change event.

#include <memory>

#include "dfe/TZeltDFe.h"

namespace quorel {

template <typename TStatus, typename TConfiguracoesFamilia>
class TZeltDFeFamilia : public TZeltDFe {
 public:
  TConfiguracoesFamilia& Configuracoes() const {
    return static_cast<TConfiguracoesFamilia&>(*FPConfiguracoes);
  }

  // Starts at the first value, the idle one.
  TStatus Status() const { return FStatus; }
  // Stores a new status and fires OnStatusChange; the current status changes nothing.
  void SetStatus(TStatus stNewStatus) {
    if (stNewStatus == FStatus) return;
    FStatus = stNewStatus;
    if (OnStatusChange()) OnStatusChange()(*this);
  }

 protected:
  // The family's own constructor runs Construir(), once its overrides are in place.
  TZeltDFeFamilia() : TZeltDFe(TConstrucaoAdiada{}) {}

  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override {
    return std::make_unique<TConfiguracoesFamilia>(this);
  }

 private:
  TStatus FStatus{};
};

}  // namespace quorel
