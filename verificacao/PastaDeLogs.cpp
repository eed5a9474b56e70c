#include "verificacao/PastaDeLogs.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "verificacao/EVerificacao.h"
#include "xml/PastaPessoal.h"
#include "xml/PastaPrivada.h"

namespace quorel {

namespace {
constexpr const char* kSemPermissao = "Pasta de logs sem permissão de escrita: ";
}  // namespace

namespace fs = std::filesystem;

bool PastaGravavel(const fs::path& pasta) {
  std::error_code e;
  CriarPastaPrivada(pasta);
  if (!fs::is_directory(pasta, e)) return false;
  return ::access(pasta.c_str(), W_OK | X_OK) == 0;
}

fs::path PastaDadosUsuario() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "quorel";
  return PastaPessoal() / ".local/share/quorel";
}

fs::path PastaDeLogs(const std::string& Escolhida, const fs::path& PastaPrograma) {
  if (!Escolhida.empty()) {
    if (!PastaGravavel(Escolhida)) throw EVerificacao(kSemPermissao + Escolhida);
    return fs::absolute(Escolhida);
  }
  // Only a program that carries its Schemas beside it (a build tree, a portable copy) writes there: an
  // installed one never writes beside itself, not even when root can write to its folder.
  // The folders settled on here are Quorel's own: one an earlier release left open to others is
  // tightened (a folder the user chose is left as the user made it).
  const fs::path aoLado = PastaPrograma / "Logs";
  std::error_code e;
  if (fs::is_directory(PastaPrograma / "Schemas", e) && PastaGravavel(aoLado)) {
    RestringirAoDono(aoLado);
    return aoLado;
  }
  const fs::path doUsuario = PastaDadosUsuario() / "Logs";
  if (!PastaGravavel(doUsuario)) throw EVerificacao(kSemPermissao + doUsuario.string());
  RestringirAoDono(doUsuario.parent_path());
  RestringirAoDono(doUsuario);
  return doUsuario;
}

}  // namespace quorel
