#pragma once
// One status call of one family, run to the end and described: the reply's fields, the time it
// took, the exception it raised and the layer that failed. This is the building block for running
// the four families at once: each family has its own component (configuration, facade, call
// object), so ExecutarStatusServico for different families may run on different threads at the
// same time; never two for the same family.

#include <exception>
#include <string>

#include "verificacao/TDiagnostico.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel {

class TComponentesVerificacao;

struct TRespostaStatus {
  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;
  bool Executou = false;    // Executar returned (did not raise)
  bool EmOperacao = false;  // Executar returned True: the reply's cStat was 107
  TRetornoStatus Retorno;
  std::int64_t DuracaoMs = 0;
  // When Executar raised: the exception (rethrow it to see its type) and its message.
  std::exception_ptr Excecao;
  std::string TextoErro;
  // Every call that did not end in cStat 107: the layer that failed.
  TDiagnostico Diagnostico;
  // What the server proved in the post (Avaliado false when no TLS handshake reached its certificate).
  TConfiancaServidor Servidor;
};

// Runs Executar of the family's WebServices().StatusServico() with the component's current
// settings. Never raises: whatever Executar raises is caught and described.
TRespostaStatus ExecutarStatusServico(TComponentesVerificacao& Componentes, TFamiliaStatus Familia);

}  // namespace quorel
