#pragma once
// A small HTTP/1.1 server for Prometheus: GET /metrics answers the text the callback gives, every
// other path 404, every other method 405. Up to kConexoesMetricas connections are served at once by
// one thread; a request header is bounded to 8 KiB and must arrive whole within the header deadline
// (about a second), the answer is given up after 5 s, and the connection is closed after each
// answer. A new connection beyond the bound drops the oldest one still sending its request (else the
// oldest of all), so clients that trickle bytes never keep a fresh scrape out. The address is an IP
// literal, never a name to resolve: "127.0.0.1:9464", "[::1]:9464"; port 0 takes a free one.
//
// The constructor raises EHistorico when the address cannot be used; the destructor stops the
// server's thread and never raises.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "historico/EHistorico.h"
#include "xml/Descritor.h"

namespace quorel::historico {

inline constexpr std::size_t kMaxPedidoMetricas = 8 * 1024;
inline constexpr std::size_t kConexoesMetricas = 8;
inline constexpr std::chrono::milliseconds kPrazoCabecalhoMetricas{1000};
inline constexpr std::chrono::milliseconds kPrazoRespostaMetricas{5000};

class TServidorMetricas {
 public:
  using TTexto = std::function<std::string()>;

  // PrazoCabecalho: how long a client has, from its connection, to send its whole request header.
  TServidorMetricas(const std::string& Endereco, TTexto Texto,
                    std::chrono::milliseconds PrazoCabecalho = kPrazoCabecalhoMetricas);
  ~TServidorMetricas();
  TServidorMetricas(const TServidorMetricas&) = delete;
  TServidorMetricas& operator=(const TServidorMetricas&) = delete;

  int Porta() const { return FPorta; }
  // "http://127.0.0.1:9464/metrics"
  std::string Url() const;

 private:
  struct TConexao;

  void Servir();
  void Aceitar(std::vector<TConexao>& conexoes);
  // Reads what the client sent; once the header is whole, the answer is ready to go. False when the
  // connection is done with.
  bool Ler(TConexao& c);
  // Sends what the socket takes of the answer. False when the connection is done with.
  static bool Escrever(TConexao& c);

  TTexto FTexto;
  std::chrono::milliseconds FPrazoCabecalho;
  std::string FHost;
  int FPorta = 0;
  TDescritor FEscuta;
  TDescritor FParada;  // an eventfd that wakes the thread to stop
  std::thread FThread;
};

// What the server answers for one request's bytes (status line, headers, body): the parsing part,
// kept apart so it can be checked on its own.
std::string RespostaMetricas(std::string_view Pedido, const TServidorMetricas::TTexto& Texto);

}  // namespace quorel::historico
