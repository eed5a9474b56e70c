#pragma once
// Loopback ports for tests. Every socket call is checked: a port that could not be bound or put to
// listen raises std::runtime_error with the system's text instead of handing out a wrong number.

#include <string>

namespace quorel::teste {

// A TCP port on 127.0.0.1 held for the object's life: listening (a connection succeeds) or only bound
// (a connection is refused, and no other program can take the port meanwhile).
class TPortaLocal {
 public:
  explicit TPortaLocal(bool escutar);
  ~TPortaLocal();
  TPortaLocal(const TPortaLocal&) = delete;
  TPortaLocal& operator=(const TPortaLocal&) = delete;

  int Porta() const { return FPorta; }
  // A port only bound starts listening (for a test that turns a refused port into a live one).
  // Raises std::runtime_error with the system's text.
  void Escutar();
  // "127.0.0.1:<port>"
  std::string Host() const;

 private:
  int FFd = -1;
  int FPorta = 0;
};

// A port for another program to bind itself (a proxy): free now and below the kernel's ephemeral
// range, so binding port 0 (every simulator of the tests running in parallel) never hands it out
// before that program binds it. Tried from a place that depends on the process id.
int PortaLivreAbaixoDasEfemeras();

// Whether something accepts TCP connections on 127.0.0.1:porta now.
bool AceitaConexao(int porta);

}  // namespace quorel::teste
