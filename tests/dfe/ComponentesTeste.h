#pragma once
// The four fiscal-document components as the program uses them, pointed at a temporary folder,
// the schema folders of the build, a service table of the test, and the in-memory SEFAZ.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dfe/TDFeWebService.h"
#include "dfe/TZeltDFe.h"
#include "dfe/status/TCamposStatusServico.h"
#include "tests/dfe/SefazEmMemoria.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Codigos.h"

namespace quorel::teste {

// Names of the files directly in the folder, sorted; the content of one file.
std::vector<std::string> ArquivosDe(const TPastaTemporaria& pasta);
std::string ArquivoDaPasta(const TPastaTemporaria& pasta, const std::string& nome);

enum class TFamilia { NFe, NFCe, CTe, MDFe };
const char* NomeFamilia(TFamilia f);

// One component with its status call object.
struct TComponenteTeste {
  std::unique_ptr<TZeltDFe> Componente;
  TDFeWebService* Servico = nullptr;
  TCamposStatusServico* Campos = nullptr;
  TSefazEmMemoria* Sefaz = nullptr;  // owned by the component's facade; null with SEFAZ = false
};

struct TAjustes {
  std::string Versao;  // "3.10", "4.00" (NF-e/NFC-e); "3.00", "4.00" (CT-e); "3.00" (MDF-e)
  std::string UF = "SP";
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  TdoxTipoEmissao FormaEmissao = TdoxTipoEmissao::teNormal;
  std::string PastaSalvar;     // empty: the component's default
  std::string IniServicos;     // empty: the embedded table
  bool SefazEmMemoria = true;  // install the in-memory SEFAZ as the facade's back end
};

TComponenteTeste CriarComponente(TFamilia familia, const TAjustes& ajustes);

// A service table with the sections the tests use (hosts of the real authorisers; nothing is
// ever sent to them: the in-memory SEFAZ answers).
extern const char* const kTabelaServicosTeste;

}  // namespace quorel::teste
