#pragma once
// A services INI that points the status services at the local simulator (base: its URL root): every
// family for UF SP, and for MG all but NFC-e (a section without the key: "não atendida"). The families
// asked for their status only are asked as the embedded tables ask them (DC-e with an empty SOAP header).
// SemSecaoNFCe leaves SP's NFC-e section out altogether.

#include <filesystem>
#include <fstream>
#include <string>

namespace quorel::teste {

inline void EscreverIniSimulador(const std::filesystem::path& arquivo, const std::string& base,
                                 bool SemSecaoNFCe = false) {
  std::ofstream f(arquivo);
  for (const std::string uf : {"SP", "MG"}) {
    f << "[NFe_" << uf << "_P]\nNfeStatusServico_4.00=" << base << "/nfe/NFeStatusServico4\n\n";
    if (!SemSecaoNFCe || uf != "SP") f << "[NFCe_" << uf << "_P]\n";
    if (uf == "SP" && !SemSecaoNFCe) f << "NfeStatusServico_4.00=" << base << "/nfce/NFeStatusServico4\n";
    f << "\n[CTe_" << uf << "_P]\nCTeStatusServico_4.00=" << base << "/cte/CTeStatusServicoV4\n\n";
    f << "[MDFe_" << uf << "_P]\nMDFeStatusServico_3.00=" << base << "/mdfe/MDFeStatusServico\n\n";
    for (const std::string familia : {"NFCom", "NF3e", "BPe", "DCe"}) {
      f << "[" << familia << "_" << uf << "_P]\n"
        << familia << "StatusServico_1.00=" << base << "/" << familia << "/" << familia << "StatusServico\n";
      if (familia == "DCe") f << "Cabecalho.DCeStatusServico_1.00=vazio\n";
      f << "\n";
    }
  }
}

}  // namespace quorel::teste
