#pragma once
// Settings that the component's facade mirrors.

namespace quorel {

// Stores a new value and hands it to the facade through its setter; an equal value changes nothing.
template <typename TValor, typename TFachada, typename TSetter>
void AtualizarComFachada(TValor& campo, const TValor& valor, TFachada& fachada, TSetter setter) {
  if (valor == campo) return;
  campo = valor;
  (fachada.*setter)(valor);
}

}  // namespace quorel
