#include "cli/Senha.h"

#include <fcntl.h>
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
  TTerminalSemEco() : FFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (FFd < 0 || ::tcgetattr(FFd, &FAntes) != 0) return;
    termios t = FAntes;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    FSemEco = ::tcsetattr(FFd, TCSAFLUSH, &t) == 0;
  }
  ~TTerminalSemEco() {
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
  TTextoSecreto linha(texto.substr(inicio, texto.find_first_of("\r\n", inicio) - inicio));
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
  while (senha.Tamanho() < kLimiteArquivoSenha && ::read(tty.Fd(), &c, 1) == 1 && c != '\n')
    senha.Acrescentar(c);
  c = 0;
  if (::write(tty.Fd(), "\n", 1) < 0) {
    // the answer was read; a lost line break on the terminal does not matter
  }
  senha.TirarFinal('\r');
  return senha;
}

std::optional<TTextoSecreto> SegredoDoAmbiente(const std::string& nome) {
  static std::mutex trava;
  static std::map<std::string, TSenhaEmbaralhada> tirados;
  const std::lock_guard guarda(trava);
  if (char* v = std::getenv(nome.c_str())) {
    TSenhaEmbaralhada& guardado = tirados[nome];
    guardado.Definir(v);
    ApagarBytes(v, std::strlen(v));
    ::unsetenv(nome.c_str());
  }
  const auto i = tirados.find(nome);
  if (i == tirados.end()) return std::nullopt;
  return i->second.Clara();
}

}  // namespace quorel::cli
