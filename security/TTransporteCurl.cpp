#include "security/TTransporteCurl.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "security/ErroOpenSSL.h"
#include "security/TMaterialTLS.h"

namespace quorel {
namespace {

long VersaoCurl(TVersaoTLS v) {
  switch (v) {
    case TVersaoTLS::vtTLS10:
      return CURL_SSLVERSION_TLSv1_0;
    case TVersaoTLS::vtTLS11:
      return CURL_SSLVERSION_TLSv1_1;
    case TVersaoTLS::vtTLS12:
      return CURL_SSLVERSION_TLSv1_2;
    case TVersaoTLS::vtTLS13:
      return CURL_SSLVERSION_TLSv1_3;
  }
  return CURL_SSLVERSION_TLSv1_2;
}

using TRelogio = std::chrono::steady_clock;

// Runs the transfer with each phase under its own time-out: connecting (TCP, proxy, TLS handshake)
// under libcurl's connect time-out; once connected, the request must be sent within envio; once
// sent, the whole reply must arrive within recepcao. libcurl has one time-out for the whole
// transfer only, so the phases are watched here, waking no later than the running phase's end.
CURLcode Transferir(CURL* h, curl_off_t tamanhoPedido, int envio, int recepcao, std::string& erro) {
  UniqueCURLM multi(curl_multi_init());
  if (!multi) throw ETransporteCurl(CURLE_OUT_OF_MEMORY, "curl_multi_init: memória insuficiente");
  if (const CURLMcode c = curl_multi_add_handle(multi.get(), h); c != CURLM_OK)
    throw ETransporteCurl(CURLE_FAILED_INIT, std::string("curl_multi_add_handle: ") + curl_multi_strerror(c));
  struct TRemover {
    CURLM* M;
    CURL* H;
    ~TRemover() { curl_multi_remove_handle(M, H); }
  } remover{multi.get(), h};

  std::optional<TRelogio::time_point> conectado, enviado;
  for (;;) {
    int ativos = 0;
    if (const CURLMcode c = curl_multi_perform(multi.get(), &ativos); c != CURLM_OK)
      throw ETransporteCurl(CURLE_FAILED_INIT, std::string("curl_multi_perform: ") + curl_multi_strerror(c));
    int naFila = 0;
    while (const CURLMsg* m = curl_multi_info_read(multi.get(), &naFila))
      if (m->msg == CURLMSG_DONE) return m->data.result;

    const auto agora = TRelogio::now();
    curl_off_t preTransferencia = 0, subido = 0;
    curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &preTransferencia);
    curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &subido);
    if (!conectado && preTransferencia > 0) conectado = agora;
    if (conectado && !enviado && subido >= tamanhoPedido) enviado = agora;

    std::optional<TRelogio::time_point> prazo;
    if (enviado)
      prazo = *enviado + std::chrono::milliseconds(recepcao);
    else if (conectado)
      prazo = *conectado + std::chrono::milliseconds(envio);
    int esperaMs = 1000;
    if (prazo) {
      if (agora >= *prazo) {
        erro = enviado ? "Tempo limite esgotado: nenhuma resposta completa " + std::to_string(recepcao) +
                             " ms após o envio do pedido"
                       : "Tempo limite esgotado ao enviar o pedido (" + std::to_string(envio) + " ms)";
        return CURLE_OPERATION_TIMEDOUT;
      }
      const auto resta = std::chrono::ceil<std::chrono::milliseconds>(*prazo - agora).count();
      esperaMs = static_cast<int>(std::min<long long>(esperaMs, resta));
    }
    if (const CURLMcode c = curl_multi_poll(multi.get(), nullptr, 0, esperaMs, nullptr); c != CURLM_OK)
      throw ETransporteCurl(CURLE_FAILED_INIT, std::string("curl_multi_poll: ") + curl_multi_strerror(c));
  }
}

}  // namespace

// What the libcurl callbacks of one post share.
struct TTransporteCurl::TContexto {
  const TMaterialTLS* Material = nullptr;
  std::size_t Limite = 0;
  bool LimiteExcedido = false;
  std::string ErroCertificado;
  TRespostaHTTP Resposta;

  static std::size_t Escrever(char* dados, std::size_t, std::size_t n, void* c) {
    auto& ctx = *static_cast<TContexto*>(c);
    if (ctx.Resposta.Corpo.size() + n > ctx.Limite) {
      ctx.LimiteExcedido = true;
      return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    ctx.Resposta.Corpo.append(dados, n);
    return n;
  }

  // Keeps the reason phrase of the last status line (a proxy's CONNECT reply comes first).
  static std::size_t Cabecalho(char* dados, std::size_t, std::size_t n, void* c) {
    std::string_view linha(dados, n);
    if (linha.substr(0, 5) == "HTTP/") {
      const std::size_t e1 = linha.find(' ');
      const std::size_t e2 = e1 == std::string_view::npos ? e1 : linha.find(' ', e1 + 1);
      std::string_view frase = e2 == std::string_view::npos ? std::string_view{} : linha.substr(e2 + 1);
      while (!frase.empty() && (frase.back() == '\r' || frase.back() == '\n')) frase.remove_suffix(1);
      static_cast<TContexto*>(c)->Resposta.Frase = std::string(frase);
    }
    return n;
  }

  // Runs on every new TLS context: presents the certificate, its chain and its key.
  static CURLcode AjustarSSL(CURL*, void* sslctx, void* c) {
    auto& ctx = *static_cast<TContexto*>(c);
    auto* s = static_cast<SSL_CTX*>(sslctx);
    const TMaterialTLS& m = *ctx.Material;
    ERR_clear_error();
    bool ok = m.Certificado && m.Chave && SSL_CTX_use_certificate(s, m.Certificado.get()) == 1 &&
              SSL_CTX_use_PrivateKey(s, m.Chave.get()) == 1;
    for (const UniqueX509& c509 : m.Cadeia) ok = ok && SSL_CTX_add1_chain_cert(s, c509.get()) == 1;
    if (ok) return CURLE_OK;
    ctx.ErroCertificado = m.Certificado && m.Chave ? MensagemOpenSSL("erro desconhecido do OpenSSL")
                                                   : "certificado ou chave ausente";
    return CURLE_SSL_CERTPROBLEM;
  }
};

TTransporteCurl::TTransporteCurl() : FHandle(NovoHandleCurl()), FErro(new char[CURL_ERROR_SIZE]()) {}

TTransporteCurl::~TTransporteCurl() = default;
TTransporteCurl::TTransporteCurl(TTransporteCurl&&) noexcept = default;
TTransporteCurl& TTransporteCurl::operator=(TTransporteCurl&&) noexcept = default;

void TTransporteCurl::SetTempos(int conexaoMs, int envioMs, int recepcaoMs) {
  FConexaoMs = conexaoMs;
  FEnvioMs = envioMs;
  FRecepcaoMs = recepcaoMs;
}

void TTransporteCurl::SetProxy(std::string hostPorta, std::string usuario, std::string senha) {
  FProxy = std::move(hostPorta);
  FProxyUsuario = std::move(usuario);
  FProxySenha = std::move(senha);
}

TRespostaHTTP TTransporteCurl::Postar(const std::string& url, std::string_view corpo,
                                      const std::vector<std::string>& cabecalhos) {
  FUltimoStatus = 0;
  FUltimoCodigo = CURLE_OK;
  TConfiguracoesInternet conf(FArquivoConfiguracoes.empty() ? TConfiguracoesInternet::CaminhoPadrao()
                                                            : FArquivoConfiguracoes);
  conf.Ler();
  if (conf.Offline()) {
    FUltimoCodigo = CURLE_COULDNT_CONNECT;
    throw ETransporteCurl(CURLE_COULDNT_CONNECT,
                          "Modo offline ativado nas configurações de internet "
                          "(GlobalUserOffline=1 em " +
                              conf.Arquivo().string() + ")");
  }

  CURL* h = FHandle.get();
  curl_easy_reset(h);
  FErro[0] = '\0';
  TContexto ctx;
  ctx.Material = FMaterial;
  ctx.Limite = FLimiteResposta;

  UniqueListaCurl lista;
  for (const std::string& c : cabecalhos) {
    curl_slist* nova = curl_slist_append(lista.get(), c.c_str());
    if (!nova) throw ETransporteCurl(CURLE_OUT_OF_MEMORY, "curl_slist_append: memória insuficiente");
    lista.release();
    lista.reset(nova);
  }

  const int conexao = FConexaoMs > 0 ? FConexaoMs : TempoPadraoMs;
  const int envio = FEnvioMs > 0 ? FEnvioMs : TempoPadraoMs;
  const int recepcao = FRecepcaoMs > 0 ? FRecepcaoMs : TempoPadraoMs;

  QUOREL_CURLOPT(h, CURLOPT_ERRORBUFFER, FErro.get());
  QUOREL_CURLOPT(h, CURLOPT_NOSIGNAL, 1L);
  QUOREL_CURLOPT(h, CURLOPT_URL, url.c_str());
  QUOREL_CURLOPT(h, CURLOPT_PROTOCOLS_STR, "http,https");
  QUOREL_CURLOPT(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  QUOREL_CURLOPT(h, CURLOPT_POST, 1L);
  QUOREL_CURLOPT(h, CURLOPT_POSTFIELDS, corpo.data());
  QUOREL_CURLOPT(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
  QUOREL_CURLOPT(h, CURLOPT_HTTPHEADER, lista.get());
  QUOREL_CURLOPT(h, CURLOPT_USERAGENT, FAgente.c_str());
  // Each post on its own connection and handshake: a changed certificate is never bypassed by reuse.
  QUOREL_CURLOPT(h, CURLOPT_FRESH_CONNECT, 1L);
  QUOREL_CURLOPT(h, CURLOPT_FORBID_REUSE, 1L);
  QUOREL_CURLOPT(h, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  // Connecting includes the proxy and the TLS handshake; sending and receiving are bounded by
  // Transferir, the sum being only a backstop.
  QUOREL_CURLOPT(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(conexao));
  QUOREL_CURLOPT(h, CURLOPT_TIMEOUT_MS, static_cast<long>(conexao) + envio + recepcao);
  QUOREL_CURLOPT(h, CURLOPT_WRITEFUNCTION, &TContexto::Escrever);
  QUOREL_CURLOPT(h, CURLOPT_WRITEDATA, &ctx);
  QUOREL_CURLOPT(h, CURLOPT_HEADERFUNCTION, &TContexto::Cabecalho);
  QUOREL_CURLOPT(h, CURLOPT_HEADERDATA, &ctx);

  const TVersaoTLS minima = conf.VersaoTLSMinima();
  QUOREL_CURLOPT(h, CURLOPT_SSLVERSION, VersaoCurl(minima));
  // OpenSSL 3 refuses TLS 1.0/1.1 above security level 0; the settings asked for them.
  if (minima < TVersaoTLS::vtTLS12) QUOREL_CURLOPT(h, CURLOPT_SSL_CIPHER_LIST, "DEFAULT:@SECLEVEL=0");
  const std::string bundle = FCABundle.empty() ? conf.CABundle() : FCABundle;
  if (bundle.empty()) {
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYPEER, 0L);
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYHOST, 0L);
  } else {
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYPEER, 1L);
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYHOST, 2L);
    QUOREL_CURLOPT(h, CURLOPT_CAINFO, bundle.c_str());
  }
  if (FMaterial) {
    QUOREL_CURLOPT(h, CURLOPT_SSL_CTX_FUNCTION, &TContexto::AjustarSSL);
    QUOREL_CURLOPT(h, CURLOPT_SSL_CTX_DATA, &ctx);
  }

  const std::string proxy = FProxy.empty() ? conf.Proxy() : FProxy;
  if (proxy.empty()) {
    QUOREL_CURLOPT(h, CURLOPT_PROXY, "");  // no proxy from the environment either
  } else {
    QUOREL_CURLOPT(h, CURLOPT_PROXY, proxy.c_str());
    QUOREL_CURLOPT(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  }
  // Set every time: left unset, libcurl would read NO_PROXY from the environment.
  QUOREL_CURLOPT(h, CURLOPT_NOPROXY, FProxy.empty() ? conf.ProxyExcecoes().c_str() : "");
  // Proxy credentials go to the proxy only, never to the server.
  if (!FProxyUsuario.empty() || !FProxySenha.empty()) {
    QUOREL_CURLOPT(h, CURLOPT_PROXYUSERNAME, FProxyUsuario.c_str());
    QUOREL_CURLOPT(h, CURLOPT_PROXYPASSWORD, FProxySenha.c_str());
    QUOREL_CURLOPT(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  }

  std::string erroTempo;
  const CURLcode rc = Transferir(h, static_cast<curl_off_t>(corpo.size()), envio, recepcao, erroTempo);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  FUltimoCodigo = rc;
  FUltimoStatus = status;
  if (rc != CURLE_OK) {
    std::string msg = !erroTempo.empty() ? erroTempo : FErro[0] ? FErro.get() : curl_easy_strerror(rc);
    if (ctx.LimiteExcedido)
      msg = "Resposta maior que o limite de " + std::to_string(FLimiteResposta) + " bytes";
    if (!ctx.ErroCertificado.empty()) msg += " (certificado do cliente: " + ctx.ErroCertificado + ")";
    throw ETransporteCurl(rc, msg);
  }
  char* tipo = nullptr;
  curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &tipo);
  ctx.Resposta.Status = status;
  ctx.Resposta.TipoConteudo = tipo ? tipo : "";
  return std::move(ctx.Resposta);
}

}  // namespace quorel
