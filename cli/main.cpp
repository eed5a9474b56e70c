// quorel-status: can this machine issue electronic fiscal documents right now?
#include <exception>
#include <iostream>
#include <string>

#include "cli/ComandoStatus.h"
#include "cli/LinhaDeComando.h"
#include "cli/ParadaPorSinal.h"
#include "security/ProtecaoProcesso.h"

int main(int argc, char** argv) {
  using namespace quorel::cli;
  try {
    InstalarParadaPorSinal();            // before any thread starts
    quorel::DesligarDespejoDeMemoria();  // before any password is read
    const std::unique_ptr<TComando> comando = LerComando(argc, argv);
    return comando ? comando->Executar(std::cout) : kSaidaOk;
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
