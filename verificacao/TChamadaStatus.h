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
  // A stop was requested: the call was ended (or never made), and says nothing about the service.
  bool Cancelada = false;
  // The transport was asked to post: a request may have reached the server (a cancelled call too).
  bool Tentou = false;
  // Why the call's request or reply could not be kept on disk; empty when they were. Never changes
  // the result: the service's answer stands.
  std::string AvisoLog;
};

// Runs Executar of the family's WebServices().StatusServico() with the component's current
// settings; nothing when a stop was requested on the component's facade (TDFeSSL::Parada) before it
// began. Never raises: whatever Executar raises is caught and described.
TRespostaStatus ExecutarStatusServico(TComponentesVerificacao& Componentes, TFamiliaStatus Familia);

}  // namespace quorel
