#include "security/TTransporteCurl.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>

#include "security/ErroOpenSSL.h"
#include "security/TArmazemConfianca.h"
#include "security/TMaterialTLS.h"
#include "security/TransferenciaCurl.h"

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

// The scheme of the URL the handle was given, lower case ("https"); empty when unknown.
std::string EsquemaDaUrl(CURL* h) {
  const char* esquema = nullptr;
  QUOREL_CURLINFO(h, CURLINFO_SCHEME, &esquema);
  std::string e = esquema ? esquema : "";
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Runs the transfer with each phase under its own time-out: connecting (TCP, proxy, TLS handshake)
// under libcurl's connect time-out; once connected, the request must be sent within envio; once
// sent, the whole reply must arrive within recepcao. libcurl has one time-out for the whole
// transfer only, so the phases are watched here, waking no later than the running phase's end. A stop
// requested on `parada` ends it at once with CURLE_ABORTED_BY_CALLBACK. `fase` tells how far the
// exchange got (sending or receiving; earlier phases are read from libcurl's timings by the caller).
CURLcode Transferir(CURL* h, curl_off_t tamanhoPedido, int envio, int recepcao, std::stop_token parada,
                    std::string& erro, TFaseTransporte& fase) {
  TTransferenciaCurl transferencia(h, std::move(parada));
  std::optional<TRelogio::time_point> conectado, enviado;
  // How far the exchange got, from libcurl's own counters; also when it ended within one perform
  // call (connected, sent and reset before this loop looked).
  const auto observar = [&](TRelogio::time_point agora) {
    curl_off_t preTransferencia = 0, subido = 0;
    QUOREL_CURLINFO(h, CURLINFO_PRETRANSFER_TIME_T, &preTransferencia);
    QUOREL_CURLINFO(h, CURLINFO_SIZE_UPLOAD_T, &subido);
    if (!conectado && preTransferencia > 0) {
      conectado = agora;
      fase = TFaseTransporte::ftEnvio;
    }
    if (conectado && !enviado && subido >= tamanhoPedido) {
      enviado = agora;
      fase = TFaseTransporte::ftRecepcao;
    }
  };
  for (;;) {
    const std::optional<CURLcode> fim = transferencia.Avancar();
    const auto agora = TRelogio::now();
    observar(agora);
    if (fim) return *fim;
    if (transferencia.Cancelada()) {
      erro = kMsgTransferenciaCancelada;
      return CURLE_ABORTED_BY_CALLBACK;
    }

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
    transferencia.Aguardar(esperaMs);
  }
}

// The host a URL names, without the brackets of an IPv6 literal; empty when libcurl cannot parse it.
std::string HostDaUrl(const std::string& url) {
  std::string h = ParteDaUrl(url, CURLUPART_HOST).value_or("");
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  return h;
}

// Where a post that ended before it was connected stopped: libcurl's name-lookup time (above zero
// once resolved) and whether a TLS handshake began (libcurl's connect
// time is only set once the handshake is over too, so it cannot tell TCP from TLS).
TFaseTransporte FaseAntesDeConectar(CURL* h, bool viaProxy, bool tlsIniciado) {
  curl_off_t resolvido = 0;
  QUOREL_CURLINFO(h, CURLINFO_NAMELOOKUP_TIME_T, &resolvido);
  if (tlsIniciado) return TFaseTransporte::ftTLS;
  // Through a proxy, the name resolved and the connection made are the proxy's, then its tunnel.
  if (viaProxy) return TFaseTransporte::ftProxy;
  if (resolvido == 0) return TFaseTransporte::ftResolucao;
  return TFaseTransporte::ftConexao;
}

// Index of the SSL_CTX slot that points the OpenSSL callbacks at the post's context.
int IndiceContexto() {
  static const int indice = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return indice;
}

}  // namespace

// What the libcurl callbacks of one post share.
struct TTransporteCurl::TContexto {
  const TMaterialTLS* Material = nullptr;
  std::size_t Limite = 0;
  bool LimiteExcedido = false;
  std::string ErroCertificado;
  TRespostaHTTP Resposta;
  TFatosTransporte Fatos;

  // Judging the server: the store, the host the URL names, whether an untrusted chain fails the
  // handshake (a CA bundle is configured) and whether anything unproven is refused (strict mode).
  std::shared_ptr<const TArmazemConfianca> Armazem;
  std::string Host;
  bool ExigirCadeia = false;
  bool Estrito = false;
  bool CadeiaVerificada = false;
  bool TLSIniciado = false;
  std::string MotivoCadeia;
  using TSeguranca = int (*)(const SSL*, const SSL_CTX*, int, int, int, void*, void*);
  TSeguranca SegurancaPadrao = nullptr;

  void AnotarFraqueza(std::string f) {
    auto& lista = Fatos.Servidor.Fraquezas;
    if (std::find(lista.begin(), lista.end(), f) == lista.end()) lista.push_back(std::move(f));
  }

  // The verdict once the handshake is over: the chain and the host, then the weaknesses seen.
  void ConcluirConfianca(bool https) {
    TConfiancaServidor& s = Fatos.Servidor;
    if (!https) {
      s.Verificado = false;
      s.Motivo = "conexão sem TLS";
      return;
    }
    if (!s.Avaliado) return;
    s.Verificado = CadeiaVerificada && s.Fraquezas.empty();
    if (!CadeiaVerificada) {
      s.Motivo = MotivoCadeia;
    } else if (!s.Fraquezas.empty()) {
      s.Motivo.clear();
      for (const std::string& f : s.Fraquezas) s.Motivo += (s.Motivo.empty() ? "" : ", ") + f;
    }
  }

  static TContexto* Do(const SSL_CTX* s) {
    return static_cast<TContexto*>(SSL_CTX_get_ex_data(s, IndiceContexto()));
  }

  // Replaces OpenSSL's check of the server chain: judged against the trust store and recorded;
  // it fails the handshake only when a CA bundle asks for it (the host name is then libcurl's).
  static int VerificarCadeia(X509_STORE_CTX* x, void* c) {
    auto& ctx = *static_cast<TContexto*>(c);
    TConfiancaServidor r =
        ctx.Armazem->Verificar(X509_STORE_CTX_get0_cert(x), X509_STORE_CTX_get0_untrusted(x), ctx.Host);
    ctx.CadeiaVerificada = r.Verificado;
    ctx.MotivoCadeia = r.Motivo;
    r.Fraquezas = std::move(ctx.Fatos.Servidor.Fraquezas);
    ctx.Fatos.Servidor = std::move(r);
    const int codigo = ctx.Fatos.Servidor.CodigoVerificacao;
    if (!ctx.ExigirCadeia || codigo == X509_V_OK || codigo == X509_V_ERR_HOSTNAME_MISMATCH ||
        codigo == X509_V_ERR_IP_ADDRESS_MISMATCH)
      return 1;
    X509_STORE_CTX_set_error(x, codigo);
    return 0;
  }

  // OpenSSL's own security rules stay in force (at the level set below); keys weaker than 112 bits
  // that the level lets through are written down.
  static int Seguranca(const SSL* ssl, const SSL_CTX* sctx, int op, int bits, int nid, void* outro,
                       void* ex) {
    TContexto* ctx = ssl ? Do(ssl) : sctx ? Do(sctx) : nullptr;
    if (ctx && outro && bits < 112) {
      if (op == SSL_SECOP_TMP_DH)
        ctx->AnotarFraqueza("DH de " + std::to_string(EVP_PKEY_get_bits(static_cast<EVP_PKEY*>(outro))) +
                            " bits");
      else if (op == (SSL_SECOP_PEER | SSL_SECOP_EE_KEY))
        ctx->AnotarFraqueza("chave do servidor de " +
                            std::to_string(EVP_PKEY_get_bits(X509_get0_pubkey(static_cast<X509*>(outro)))) +
                            " bits");
    }
    return ctx && ctx->SegurancaPadrao ? ctx->SegurancaPadrao(ssl, sctx, op, bits, nid, outro, ex) : 1;
  }

  // Strict mode: once connected, and before a byte of the request goes out, the server must have
  // proved itself.
  static int AntesDoPedido(void* c, char*, char*, int, int) {
    auto& ctx = *static_cast<TContexto*>(c);
    ctx.ConcluirConfianca(true);
    if (ctx.Fatos.Servidor.Verificado) return CURL_PREREQFUNC_OK;
    ctx.Fatos.Servidor.Recusado = true;
    return CURL_PREREQFUNC_ABORT;
  }

  static TContexto* Do(const SSL* ssl) { return Do(SSL_get_SSL_CTX(ssl)); }

  // Keeps the alert the server sent (it tells a refused client certificate from other handshake
  // faults) and, once the handshake is done, whether the server offers secure renegotiation.
  static void Informar(const SSL* ssl, int onde, int valor) {
    TContexto* ctx = Do(ssl);
    if (!ctx) return;
    if (onde & SSL_CB_HANDSHAKE_START) ctx->TLSIniciado = true;
    if ((onde & SSL_CB_READ_ALERT) && (valor & 0xff) != 0) ctx->Fatos.AlertaTLS = valor & 0xff;
    if ((onde & SSL_CB_HANDSHAKE_DONE) && SSL_version(ssl) < TLS1_3_VERSION &&
        SSL_get_secure_renegotiation_support(const_cast<SSL*>(ssl)) == 0)
      ctx->AnotarFraqueza("sem renegociação segura");
  }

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

  // Runs on every new TLS context: listens for the server's alerts, presents the certificate, its
  // chain and its key.
  static CURLcode AjustarSSL(CURL*, void* sslctx, void* c) {
    auto& ctx = *static_cast<TContexto*>(c);
    auto* s = static_cast<SSL_CTX*>(sslctx);
    ERR_clear_error();
    if (IndiceContexto() < 0 || SSL_CTX_set_ex_data(s, IndiceContexto(), &ctx) != 1) {
      ctx.ErroCertificado = MensagemOpenSSL("SSL_CTX_set_ex_data falhou");
      return CURLE_SSL_CERTPROBLEM;
    }
    SSL_CTX_set_info_callback(s, &TContexto::Informar);
    SSL_CTX_set_cert_verify_callback(s, &TContexto::VerificarCadeia, &ctx);
    // Servers as SEFAZ runs them: a 1024-bit DH group or no secure renegotiation is accepted (the
    // Windows stack does) and recorded as a weakness; strict mode refuses them before the request.
    if (SSL_CTX_get_security_level(s) > 1) SSL_CTX_set_security_level(s, 1);
    SSL_CTX_set_options(s, SSL_OP_LEGACY_SERVER_CONNECT);
    ctx.SegurancaPadrao = SSL_CTX_get_security_callback(s);
    SSL_CTX_set_security_callback(s, &TContexto::Seguranca);
    if (!ctx.Material) return CURLE_OK;
    const TMaterialTLS& m = *ctx.Material;
    bool ok = m.Certificado && m.Chave && SSL_CTX_use_certificate(s, m.Certificado.get()) == 1 &&
              SSL_CTX_use_PrivateKey(s, m.Chave.get()) == 1;
    for (const UniqueX509& c509 : m.Cadeia) ok = ok && SSL_CTX_add1_chain_cert(s, c509.get()) == 1;
    if (ok) return CURLE_OK;
    ctx.ErroCertificado = m.Certificado && m.Chave ? MensagemOpenSSL("erro desconhecido do OpenSSL")
                                                   : "certificado ou chave ausente";
    return CURLE_SSL_CERTPROBLEM;
  }
};

std::shared_ptr<const TArmazemConfianca> TTransporteCurl::ArmazemDoPost(const std::string& bundle) {
  std::shared_ptr<const TArmazemConfianca> base = FArmazem ? FArmazem : TArmazemConfianca::Padrao();
  if (bundle.empty()) return base;
  if (bundle == FBundleLido && FArmazemComBundle) return FArmazemComBundle;
  auto com = std::make_shared<TArmazemConfianca>();
  com->AdicionarArmazem(*base);
  try {
    com->AdicionarArquivo(bundle);
  } catch (const std::exception&) {
    return base;  // libcurl reads the same file and fails the post with its own text
  }
  FBundleLido = bundle;
  FArmazemComBundle = com;
  return com;
}

TTransporteCurl::TTransporteCurl() : FHandle(NovoHandleCurl()), FErro(new char[CURL_ERROR_SIZE]()) {}

TTransporteCurl::~TTransporteCurl() = default;
TTransporteCurl::TTransporteCurl(TTransporteCurl&&) noexcept = default;
TTransporteCurl& TTransporteCurl::operator=(TTransporteCurl&&) noexcept = default;

void TTransporteCurl::SetTempos(int conexaoMs, int envioMs, int recepcaoMs) {
  FConexaoMs = conexaoMs;
  FEnvioMs = envioMs;
  FRecepcaoMs = recepcaoMs;
}

void TTransporteCurl::SetProxy(std::string hostPorta, std::string usuario, std::string_view senha) {
  FProxy = std::move(hostPorta);
  FProxyUsuario = std::move(usuario);
  FProxySenha = TTextoSecreto(senha);
}

TRespostaHTTP TTransporteCurl::Postar(const std::string& url, std::string_view corpo,
                                      const std::vector<std::string>& cabecalhos) {
  return Executar(url, &corpo, cabecalhos);
}

TRespostaHTTP TTransporteCurl::Obter(const std::string& url, const std::vector<std::string>& cabecalhos) {
  return Executar(url, nullptr, cabecalhos);
}

TRespostaHTTP TTransporteCurl::Executar(const std::string& url, const std::string_view* corpo,
                                        const std::vector<std::string>& cabecalhos) {
  FUltimoStatus = 0;
  FUltimoCodigo = CURLE_OK;
  FUltimosFatos = TFatosTransporte{};
  TConfiguracoesInternet conf(FArquivoConfiguracoes.empty() ? TConfiguracoesInternet::CaminhoPadrao()
                                                            : FArquivoConfiguracoes);
  if (FParada.stop_requested()) {
    FUltimoCodigo = CURLE_ABORTED_BY_CALLBACK;
    FUltimosFatos.CodigoCurl = CURLE_ABORTED_BY_CALLBACK;
    FUltimosFatos.Fase = TFaseTransporte::ftPreparo;
    FUltimosFatos.Cancelada = true;
    throw ETransporteCurl(kMsgTransferenciaCancelada, FUltimosFatos);
  }
  conf.Ler();
  if (conf.Offline()) {
    FUltimoCodigo = CURLE_COULDNT_CONNECT;
    FUltimosFatos.CodigoCurl = CURLE_COULDNT_CONNECT;
    FUltimosFatos.Fase = TFaseTransporte::ftPreparo;
    throw ETransporteCurl("Modo offline ativado nas configurações de internet (GlobalUserOffline=1 em " +
                              conf.Arquivo().string() + ")",
                          FUltimosFatos);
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
  if (corpo) {
    QUOREL_CURLOPT(h, CURLOPT_POST, 1L);
    QUOREL_CURLOPT(h, CURLOPT_POSTFIELDS, corpo->data());
    QUOREL_CURLOPT(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
  } else {
    QUOREL_CURLOPT(h, CURLOPT_HTTPGET, 1L);
  }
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
  ctx.Armazem = ArmazemDoPost(bundle);
  ctx.ExigirCadeia = !bundle.empty();
  ctx.Estrito = FVerificarServidor || conf.VerificarServidor();
  ctx.Host = HostDaUrl(url);
  if (bundle.empty()) {
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYPEER, 0L);
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYHOST, 0L);
  } else {
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYPEER, 1L);
    QUOREL_CURLOPT(h, CURLOPT_SSL_VERIFYHOST, 2L);
    QUOREL_CURLOPT(h, CURLOPT_CAINFO, bundle.c_str());
  }
  QUOREL_CURLOPT(h, CURLOPT_SSL_CTX_FUNCTION, &TContexto::AjustarSSL);
  QUOREL_CURLOPT(h, CURLOPT_SSL_CTX_DATA, &ctx);
  if (ctx.Estrito) {
    QUOREL_CURLOPT(h, CURLOPT_PREREQFUNCTION, &TContexto::AntesDoPedido);
    QUOREL_CURLOPT(h, CURLOPT_PREREQDATA, &ctx);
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
  if (!FProxyUsuario.empty() || !FProxySenha.Vazio()) {
    QUOREL_CURLOPT(h, CURLOPT_PROXYUSERNAME, FProxyUsuario.c_str());
    QUOREL_CURLOPT(h, CURLOPT_PROXYPASSWORD, FProxySenha.CStr());
    QUOREL_CURLOPT(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  }

  std::string erroTempo;
  TFaseTransporte fase = TFaseTransporte::ftConexao;
  const curl_off_t tamanhoPedido = corpo ? static_cast<curl_off_t>(corpo->size()) : 0;
  const CURLcode rc = Transferir(h, tamanhoPedido, envio, recepcao, FParada, erroTempo, fase);
  long status = 0, codigoProxy = 0, verificacao = 0;
  QUOREL_CURLINFO(h, CURLINFO_RESPONSE_CODE, &status);
  QUOREL_CURLINFO(h, CURLINFO_HTTP_CONNECTCODE, &codigoProxy);
  QUOREL_CURLINFO(h, CURLINFO_SSL_VERIFYRESULT, &verificacao);
  const bool https = EsquemaDaUrl(h) == "https";
  TFatosTransporte& fatos = ctx.Fatos;
  fatos.CodigoCurl = rc;
  fatos.CodigoHTTP = static_cast<int>(status);
  fatos.CodigoProxy = static_cast<int>(codigoProxy);
  fatos.VerificacaoTLS = verificacao;
  fatos.ViaProxy = !proxy.empty();
  fatos.Cancelada = rc == CURLE_ABORTED_BY_CALLBACK && erroTempo == kMsgTransferenciaCancelada;
  ctx.ConcluirConfianca(https);
  if (fatos.Servidor.Recusado)
    fatos.Fase = TFaseTransporte::ftTLS;
  else if (rc == CURLE_OK)
    fatos.Fase = TFaseTransporte::ftConcluida;
  else if (fase == TFaseTransporte::ftConexao)
    fatos.Fase = FaseAntesDeConectar(h, fatos.ViaProxy, ctx.TLSIniciado);
  else
    fatos.Fase = fase;
  FUltimosFatos = fatos;
  FUltimoCodigo = rc;
  FUltimoStatus = status;
  if (rc != CURLE_OK) {
    std::string msg = !erroTempo.empty() ? erroTempo : FErro[0] ? FErro.get() : curl_easy_strerror(rc);
    if (fatos.Servidor.Recusado) msg = kMsgServidorNaoComprovado + fatos.Servidor.Motivo;
    if (ctx.LimiteExcedido)
      msg = "Resposta maior que o limite de " + std::to_string(FLimiteResposta) + " bytes";
    if (!ctx.ErroCertificado.empty()) msg += " (certificado do cliente: " + ctx.ErroCertificado + ")";
    throw ETransporteCurl(msg, FUltimosFatos);
  }
  char* tipo = nullptr;
  QUOREL_CURLINFO(h, CURLINFO_CONTENT_TYPE, &tipo);
  ctx.Resposta.Status = status;
  ctx.Resposta.TipoConteudo = tipo ? tipo : "";
  return std::move(ctx.Resposta);
}

}  // namespace quorel
