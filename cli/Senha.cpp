/*
 * Supplies the certificate password or PIN from a file's first line, from an environment variable,
 * or from a prompt on the process's terminal with echo off. Secrets taken from the environment and
 * secrets given by a config file are kept scrambled in two separate process-wide stores, each
 * guarded by its own mutex. The environment store is filled on the first read of a name, which
 * also wipes and unsets the variable. Later reads of that name come from the store.
 * ArquivoDeCredencial only builds and checks a path under the directory systemd names.
 */
#include "cli/Senha.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>

#include "cli/OpcoesLinha.h"
#include "security/SenhaEmbaralhada.h"
#include "xml/ArquivoLimitado.h"

namespace quorel::cli {

namespace {

// The terminal, opened for the prompt and closed with it; echo restored whatever happens.
class TTerminalSemEco {
 public:
  // Opens /dev/tty rather than using stdin, so the prompt works even when input and output are
  // redirected; O_NOCTTY keeps it from becoming the controlling terminal. If open or tcgetattr
  // fails, FSemEco stays false and Pronto reports no terminal.
  TTerminalSemEco() : FFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (FFd < 0 || ::tcgetattr(FFd, &FAntes) != 0) return;
    termios t = FAntes;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed before the prompt appeared, so it cannot become part of
    // the password.
    FSemEco = ::tcsetattr(FFd, TCSAFLUSH, &t) == 0;
  }
  ~TTerminalSemEco() {
    // Settings are restored only when echo was really turned off; the descriptor is closed
    // whenever open succeeded.
    if (FSemEco) ::tcsetattr(FFd, TCSAFLUSH, &FAntes);
    if (FFd >= 0) ::close(FFd);
  }
  TTerminalSemEco(const TTerminalSemEco&) = delete;
  TTerminalSemEco& operator=(const TTerminalSemEco&) = delete;

  bool Pronto() const { return FSemEco; }
  int Fd() const { return FFd; }

 private:
  int FFd;
  termios FAntes{};
  bool FSemEco = false;
};

}  // namespace

TTextoSecreto SenhaDeArquivo(const std::string& arquivo) {
  std::string dados;
  try {
    dados = LerArquivoLimitado(arquivo, kLimiteArquivoSenha, "Arquivo de senha");
  } catch (const EArquivoRecusado& e) {
    throw EArgumento(e.what());
  } catch (const std::system_error&) {
    throw EArgumento("Não foi possível ler o arquivo de senha: " + arquivo);
  }
  // An editor on another system may put a UTF-8 byte-order mark before the first line; it is never
  // part of a password.
  constexpr std::string_view kBOM = "\xEF\xBB\xBF";
  const std::string_view texto(dados);
  const std::size_t inicio = texto.starts_with(kBOM) ? kBOM.size() : 0;
  // The line ends at the first CR or LF; with neither, find gives npos and substr clamps to the
  // end. A file holding a byte-order mark, then "abc" and CRLF, gives inicio 3, break at 6, length
  // 3: "abc".
  TTextoSecreto linha(texto.substr(inicio, texto.find_first_of("\r\n", inicio) - inicio));
  // Wipes the whole buffer so the password and any later lines do not linger in freed memory.
  ApagarSegredo(dados);
  return linha;
}

TTextoSecreto SenhaDeVariavel(const std::string& nome) {
  std::optional<TTextoSecreto> v = SegredoDoAmbiente(nome);
  if (!v) throw EArgumento("Variável de ambiente da senha não definida: " + nome);
  return std::move(*v);
}

std::optional<TTextoSecreto> PerguntarSenha(const std::string& pergunta) {
  TTerminalSemEco tty;
  if (!tty.Pronto()) return std::nullopt;
  const std::string p = pergunta + ": ";
  if (::write(tty.Fd(), p.data(), p.size()) < 0) return std::nullopt;
  TTextoSecreto senha;
  senha.Reservar(kLimiteArquivoSenha);
  char c = 0;
  // Stops at the size limit, at end of input or a read error, or at a newline. A longer answer is
  // cut at the limit.
  while (senha.Tamanho() < kLimiteArquivoSenha && ::read(tty.Fd(), &c, 1) == 1 && c != '\n')
    senha.Acrescentar(c);
  // Clears the copy of the last byte read.
  c = 0;
  if (::write(tty.Fd(), "\n", 1) < 0) {
    // the answer was read; a lost line break on the terminal does not matter
  }
  senha.TirarFinal('\r');
  return senha;
}

namespace {

// Secrets kept for the run, scrambled, by name.
class TSegredosGuardados {
 public:
  void Guardar(const std::string& nome, std::string_view valor) {
    const std::lock_guard guarda(FTrava);
    // The first store of a name creates its entry; a later one replaces the value.
    FSegredos[nome].Definir(valor);
  }
  std::optional<TTextoSecreto> Ler(const std::string& nome) const {
    const std::lock_guard guarda(FTrava);
    const auto i = FSegredos.find(nome);
    if (i == FSegredos.end()) return std::nullopt;
    return i->second.Clara();
  }

 private:
  mutable std::mutex FTrava;
  std::map<std::string, TSenhaEmbaralhada> FSegredos;
};

// Kept apart from Configurados, so an environment variable and a config key with the same name
// never overwrite each other.
TSegredosGuardados& TiradosDoAmbiente() {
  static TSegredosGuardados s;
  return s;
}

TSegredosGuardados& Configurados() {
  static TSegredosGuardados s;
  return s;
}

}  // namespace

void GuardarSegredoConfigurado(const std::string& chave, std::string_view valor) {
  Configurados().Guardar(chave, valor);
}

std::optional<TTextoSecreto> SegredoConfigurado(const std::string& chave) {
  return Configurados().Ler(chave);
}

std::string ArquivoDeCredencial(const std::string& nome) {
  const char* pasta = std::getenv("CREDENTIALS_DIRECTORY");
  if (!pasta || !*pasta) return {};
  const std::string arquivo = std::string(pasta) + "/" + nome;
  struct stat st {};
  // Only a regular file counts; a missing path or a directory yields an empty string.
  return ::stat(arquivo.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? arquivo : std::string();
}

std::optional<TTextoSecreto> SegredoDoAmbiente(const std::string& nome) {
  // Serialises getenv, wiping and unsetenv across threads, so two first reads cannot both store
  // and wipe the same value.
  static std::mutex trava;
  const std::lock_guard guarda(trava);
  // After the first read the variable is unset, so this branch is skipped and the stored value is
  // returned. A name never set returns nullopt.
  if (char* v = std::getenv(nome.c_str())) {
    TiradosDoAmbiente().Guardar(nome, v);
    ApagarBytes(v, std::strlen(v));
    ::unsetenv(nome.c_str());
  }
  return TiradosDoAmbiente().Ler(nome);
}

}  // namespace quorel::cli
