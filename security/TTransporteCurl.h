#pragma once
// One HTTPS POST at a time over a libcurl easy handle owned by this object: client certificate and key
// from a TMaterialTLS (handed to OpenSSL in CURLOPT_SSL_CTX_FUNCTION, never written anywhere), time-outs
// for every phase, proxy, TLS floor, server verification off unless a CA bundle is given, and the
// user's internet settings (offline mode, TLS floor, system proxy, CA bundle) read on every post.
// Both HTTP clients of the certificate back ends post through it.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "security/Curl.h"
#include "security/FatosTransporte.h"
#include "security/TConfiguracoesInternet.h"
#include "security/TextoSecreto.h"

namespace quorel {

struct TMaterialTLS;
class TArmazemConfianca;

struct TRespostaHTTP {
  long Status = 0;
  std::string Frase;         // reason phrase of the status line ("Not Found")
  std::string TipoConteudo;  // Content-Type as received; empty when none
  std::string Corpo;
};

class TTransporteCurl {
 public:
  // Limit of a reply body; a status reply is a few hundred bytes.
  static constexpr std::size_t LimitePadraoResposta = 16u << 20;
  // Applied to a phase whose time-out is not positive.
  static constexpr int TempoPadraoMs = 60000;

  TTransporteCurl();
  ~TTransporteCurl();
  TTransporteCurl(TTransporteCurl&&) noexcept;
  TTransporteCurl& operator=(TTransporteCurl&&) noexcept;
  TTransporteCurl(const TTransporteCurl&) = delete;
  TTransporteCurl& operator=(const TTransporteCurl&) = delete;

  // --- settings, kept from post to post ---
  // Milliseconds for connecting (TCP and TLS handshake), sending and receiving.
  void SetTempos(int conexaoMs, int envioMs, int recepcaoMs);
  // "host:port" (or a URL) of an HTTP proxy; empty = the internet settings' proxy, if any. The process's
  // proxy environment variables are never used.
  void SetProxy(std::string hostPorta, std::string usuario, std::string_view senha);
  // The client certificate; not owned, must stay valid during Postar. Null = no client certificate.
  void SetMaterialTLS(const TMaterialTLS* material) { FMaterial = material; }
  // A CA bundle added to the trust store, and then an untrusted server fails the post (peer and
  // host); empty = the internet settings' CABundle. Without one a server's trust is only recorded.
  void SetCABundle(std::string arquivo) { FCABundle = std::move(arquivo); }
  // The store servers are judged against; null = TArmazemConfianca::Padrao() (ICP-Brasil and the
  // system store).
  void SetArmazemConfianca(std::shared_ptr<const TArmazemConfianca> armazem) {
    FArmazem = std::move(armazem);
    FArmazemComBundle.reset();
  }
  // Strict mode: a server that did not prove itself (untrusted chain, wrong name, expired, a weak
  // key or no secure renegotiation) fails the post before the request is sent, with
  // "Servidor não comprovou sua identidade: <motivo>". Also on when the internet settings say so.
  void SetVerificarServidor(bool v) { FVerificarServidor = v; }
  // A stop requested on this token ends a post at once, or refuses the next one, raising
  // ETransporteCurl "Verificação cancelada" with Cancelada in its facts.
  void SetParada(std::stop_token parada) { FParada = std::move(parada); }
  void SetArquivoConfiguracoes(std::filesystem::path arquivo) { FArquivoConfiguracoes = std::move(arquivo); }
  void SetAgenteUsuario(std::string agente) { FAgente = std::move(agente); }
  void SetLimiteResposta(std::size_t bytes) { FLimiteResposta = bytes; }

  // Posts the body with the given header lines over a fresh connection. Any HTTP reply comes back
  // (whatever its status); anything else raises ETransporteCurl.
  TRespostaHTTP Postar(const std::string& url, std::string_view corpo,
                       const std::vector<std::string>& cabecalhos);
  // The same as a GET (a service's "?wsdl"), with the same certificate, proxy, time-outs and limits.
  TRespostaHTTP Obter(const std::string& url, const std::vector<std::string>& cabecalhos);

  // Status of the last HTTP reply (0 when the last post got none) and the last libcurl code.
  long UltimoStatusHTTP() const { return FUltimoStatus; }
  int UltimoCodigoCurl() const { return FUltimoCodigo; }
  // Everything learned about the last post (also carried by the exception of a failed one).
  const TFatosTransporte& UltimosFatos() const { return FUltimosFatos; }

 private:
  struct TContexto;
  std::shared_ptr<const TArmazemConfianca> ArmazemDoPost(const std::string& bundle);
  // A POST of *corpo, or a GET when corpo is null.
  TRespostaHTTP Executar(const std::string& url, const std::string_view* corpo,
                         const std::vector<std::string>& cabecalhos);

  UniqueCURL FHandle;
  std::unique_ptr<char[]> FErro;  // CURLOPT_ERRORBUFFER
  int FConexaoMs = 0, FEnvioMs = 0, FRecepcaoMs = 0;
  std::string FProxy, FProxyUsuario;
  TTextoSecreto FProxySenha;
  const TMaterialTLS* FMaterial = nullptr;
  std::string FCABundle;
  std::shared_ptr<const TArmazemConfianca> FArmazem;
  std::string FBundleLido;
  std::shared_ptr<const TArmazemConfianca> FArmazemComBundle;
  bool FVerificarServidor = false;
  std::stop_token FParada;
  std::filesystem::path FArquivoConfiguracoes;  // empty = TConfiguracoesInternet::CaminhoPadrao()
  std::string FAgente = "Quorel";
  std::size_t FLimiteResposta = LimitePadraoResposta;
  long FUltimoStatus = 0;
  int FUltimoCodigo = 0;
  TFatosTransporte FUltimosFatos;
};

}  // namespace quorel
