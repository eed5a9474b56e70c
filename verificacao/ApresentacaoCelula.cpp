/*
 * Maps each panorama cell state to the icon, colour, machine name and text that both front ends
 * show for it, in one switch built only from constants and literals.
 */
#include "verificacao/ApresentacaoCelula.h"

#include "verificacao/TPanorama.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel {

TApresentacaoCelula ApresentacaoDaCelula(TEstadoCelula e) noexcept {
  switch (e) {
    case TEstadoCelula::ecEmOperacao:
      return {kIconeSucesso, clGreen, "em-operacao", "em operação"};
    case TEstadoCelula::ecFalha:
      return {kIconeFalha, clRed, "falha", "fora de operação"};
    case TEstadoCelula::ecErro:
      return {kIconeFalha, clRed, "erro", "erro na consulta"};
    case TEstadoCelula::ecNaoAtendida:
      return {kIconeFalha, clBlue, "nao-atendida", "não atendida"};
    case TEstadoCelula::ecContingencia:
      return {kIconeContingencia, clBlue, "contingencia", "contingência (internet offline)"};
    case TEstadoCelula::ecImpossivel:
      return {kIconeFalha, clRed, "impossivel-verificar",
              "impossível verificar (certificado vencido ou ainda não válido)"};
    case TEstadoCelula::ecAdiada:
      return {kIconeAguardando, clBlue, "adiada", "aguardando a próxima consulta permitida"};
    case TEstadoCelula::ecNaoSelecionada:
      // ecNaoSelecionada breaks out to the final return, as would any value outside the listed
      // cases.
      break;
  }
  // Icon -1 tells the window to draw no icon, and clWindowText keeps the ordinary text colour.
  return {-1, clWindowText, "nao-selecionada", "não consultada"};
}

}  // namespace quorel
