#pragma once
// A small HTTP/1.1 server for Prometheus: GET /metrics answers the text the callback gives, every
// other path 404, every other method 405. One connection at a time (a listen backlog bounds those
// waiting); a request is bounded to 8 KiB and 5 s, and the connection is closed after each answer,
// so no client can hold the server longer than that. The address is an IP literal, never a name
// to resolve: "127.0.0.1:9464", "[::1]:9464"; port 0 takes a free one.
//
// The constructor raises EHistorico when the address cannot be used; the destructor stops the
// server's thread and never raises.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "historico/EHistorico.h"
#include "xml/Descritor.h"

namespace quorel::historico {

inline constexpr std::size_t kMaxPedidoMetricas = 8 * 1024;
inline constexpr int kTempoPedidoMetricasMs = 5000;

class TServidorMetricas {
 public:
  using TTexto = std::function<std::string()>;

  TServidorMetricas(const std::string& Endereco, TTexto Texto);
  ~TServidorMetricas();
  TServidorMetricas(const TServidorMetricas&) = delete;
  TServidorMetricas& operator=(const TServidorMetricas&) = delete;

  int Porta() const { return FPorta; }
  // "http://127.0.0.1:9464/metrics"
  std::string Url() const;

 private:
  void Servir();
  void Atender(int conexao);

  TTexto FTexto;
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
