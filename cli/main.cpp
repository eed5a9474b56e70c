// quorel-status: can this machine issue electronic fiscal documents right now?
#include <exception>
#include <iostream>
#include <string>

#include "cli/ComandoCertificados.h"
#include "cli/ComandoServicos.h"
#include "cli/ComandoStatus.h"
#include "cli/Demonstracao.h"
#include "cli/HistoricoDaLinha.h"
#include "cli/OpcoesLinha.h"
#include "cli/Panorama.h"
#include "cli/ParadaPorSinal.h"
#include "dfe/SincronizacaoAdiada.h"
#include "security/ProtecaoProcesso.h"

int main(int argc, char** argv) {
  using namespace quorel::cli;
  try {
    InstalarParadaPorSinal();            // before any thread starts
    quorel::DesligarDespejoDeMemoria();  // before any password is read
    const TOpcoesLinha o = LerOpcoes(argc, argv);
    if (o.Ajuda) return kSaidaOk;
    if (o.Comando == TComandoLinha::clCertificados) return ExecutarCertificados(o, std::cout);
    if (o.Comando == TComandoLinha::clImportar) return ExecutarImportar(o, std::cout);
    if (o.Comando == TComandoLinha::clHistorico) return ExecutarHistorico(o, std::cout);
    if (o.Comando == TComandoLinha::clServicos) return ExecutarServicos(o, std::cout);
    // Request and reply files reach the disk off the calls' path; success waits for them.
    quorel::TSincronizacaoAdiada logs;
    const int codigo = o.Demo       ? ExecutarDemonstracao(o, std::cout)
                       : o.TodasUFs ? ExecutarPanorama(o, std::cout)
                                    : ExecutarUmaUF(o, std::cout);
    std::cout.flush();
    logs.Concluir();
    EsperarFimPorSinal();
    return codigo;
  } catch (const std::exception& e) {
    // One line, whatever the library's message carries.
    std::string linha = e.what();
    for (char& c : linha) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    std::cout.flush();
    std::cerr << "quorel-status: " << linha << "\n";
  } catch (...) {
    std::cerr << "quorel-status: erro desconhecido\n";
  }
  return kSaidaErro;
}
