// The text reader over any bytes: loading (encoding detection and repair), cutting groups at several
// levels, and reading fields of every type and attributes. Conversion errors are the reader's
// defined answer to bad content; anything else (a crash, a read out of bounds, an endless loop) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "xml/Excecoes.h"
#include "xml/TLeitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorel;
  std::istringstream entrada(std::string(reinterpret_cast<const char*>(dados), tamanho));
  TLeitor leitor;
  leitor.CarregarArquivo(entrada);
  for (const char* grupo : {"retConsStatServ", "soap:Body", "a", "infProt"}) {
    if (leitor.rExtrai(1, grupo).empty()) continue;
    leitor.rExtrai(2, "b", "", 2);
    for (int t = 0; t <= static_cast<int>(TdoxTipoCampo::tcDatHorCFe); ++t) {
      try {
        leitor.rCampo(static_cast<TdoxTipoCampo>(t), "cStat", "xMotivo");
        leitor.rCampo(static_cast<TdoxTipoCampo>(t), "dhRecbto");
      } catch (const EConversao&) {
      } catch (const EZeltDFeException&) {
      }
    }
    try {
      leitor.rAtributo("versao", grupo);
      leitor.rCampoCNPJCPF();
    } catch (const EConversao&) {
    }
  }
  TLeitor::PosLast("</", leitor.Arquivo());
  return 0;
}
