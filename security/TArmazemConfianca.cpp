/*
 * Builds OpenSSL trust stores from shared certificate sources (the embedded ICP-Brasil index, the
 * system store, PEM bundles) and uses them to verify a server's certificate or a certificate's
 * chain. Adding a source only records it. Carregar later copies into the X509_STORE only the
 * certificates whose subject is reachable from the leaf and the chain that was sent, under a lock,
 * and remembers which names it has already looked up. Verificar and Encadeia each call Carregar
 * before X509_verify_cert. ICPBrasil and Padrao are process-wide stores, each built once.
 */
#include "security/TArmazemConfianca.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <ctime>
#include <system_error>

#include "security/ErroOpenSSL.h"
#include "xml/ArquivoLimitado.h"
#include "xml/Excecoes.h"

namespace quorel::recursos {
extern const unsigned char kIndiceICPBrasil[];
extern const std::size_t kIndiceICPBrasilTamanho;
}  // namespace quorel::recursos

namespace quorel {

namespace {

constexpr const char* kPastaSistema = "/etc/ssl/certs";
constexpr const char* kArquivoSistema = "/etc/ssl/certs/ca-certificates.crt";
// A CA bundle holds a few hundred certificates of a few KB each.
constexpr std::size_t kLimiteBundle = std::size_t{8} << 20;

// RFC 2253, UTF-8 kept as it is.
std::string TextoNome(const X509_NAME* nome) {
  UniqueBIO bio(BIO_new(BIO_s_mem()));
  // Masking out ASN1_STRFLGS_ESC_MSB prints bytes above 0x7F as they are instead of escaping them.
  // A null name or a print failure gives an empty string.
  if (!nome || !bio || X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
    return {};
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &dados);
  return n > 0 ? std::string(dados, static_cast<std::size_t>(n)) : std::string();
}

// "2027-12-13T10:00:00Z".
std::string TextoData(const ASN1_TIME* t) {
  std::tm tm{};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
  char texto[96];
  // tm_year counts from 1900 and tm_mon from 0: tm_year 127 and tm_mon 11 print as 2027-12.
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return texto;
}

bool EhEnderecoIP(const std::string& host) {
  unsigned char buf[16];
  // 16 bytes holds an IPv6 address, the larger of the two forms. A host that parses as either
  // family is checked as an IP address.
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

// Known codes get a Portuguese reason followed by OpenSSL's text in parentheses, e.g. "vencido
// (<OpenSSL's text>)". Any other code gets OpenSSL's text alone.
std::string MotivoVerificacao(int codigo) {
  const std::string openssl = X509_verify_cert_error_string(codigo);
  const char* pt = nullptr;
  switch (codigo) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      pt = "emissor desconhecido";
      break;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      pt = "autoassinado";
      break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      pt = "vencido";
      break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
      pt = "ainda não válido";
      break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      pt = "nome não confere";
      break;
    case X509_V_ERR_INVALID_PURPOSE:
      pt = "não é certificado de servidor";
      break;
    default:
      break;
  }
  return pt ? std::string(pt) + " (" + openssl + ")" : openssl;
}

TArmazemConfianca::TArmazemConfianca() : FArmazem(X509_STORE_new()) {
  if (!FArmazem) throw EZeltDFeException(MensagemOpenSSL("X509_STORE_new falhou"));
}

void TArmazemConfianca::Adicionar(std::shared_ptr<const TFonteCertificados> fonte) {
  // The count is the sum of the counts of the added sources, with no check for a source added
  // twice.
  FQuantidade += fonte->Quantidade();
  FFontes.push_back(std::move(fonte));
}

void TArmazemConfianca::AdicionarPem(std::string_view pem, std::string_view origem) {
  Adicionar(std::make_shared<const TColecaoCertificados>(pem, origem));
}

void TArmazemConfianca::AdicionarArquivo(const std::filesystem::path& arquivo) {
  std::string texto;
  try {
    texto = LerArquivoLimitado(arquivo.string(), kLimiteBundle, "Arquivo de certificados");
  } catch (const std::system_error& e) {
    throw EZeltDFeException("Arquivo de certificados ilegível: " + arquivo.string() + " (" + e.what() + ")");
  }
  AdicionarPem(texto, arquivo.string());
}

void TArmazemConfianca::AdicionarSistema() {
  // Read once per process: every store with the system's certificates shares them.
  static const std::shared_ptr<const TFonteCertificados> sistema =
      []() -> std::shared_ptr<const TFonteCertificados> {
    // The indexed folder is preferred; the single bundle file is the fallback. With neither
    // present, or an unreadable bundle, the static holds null and every later call adds nothing.
    if (TPastaCertificados::TemIndice(kPastaSistema))
      return std::make_shared<const TPastaCertificados>(kPastaSistema);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(kArquivoSistema, ec)) return nullptr;
    try {
      return std::make_shared<const TColecaoCertificados>(
          LerArquivoLimitado(kArquivoSistema, kLimiteBundle, "Arquivo de certificados"), kArquivoSistema);
    } catch (const std::exception&) {
      // A damaged system store leaves ICP-Brasil and the user's files to judge by.
      return nullptr;
    }
  }();
  if (sistema) Adicionar(sistema);
}

void TArmazemConfianca::AdicionarArmazem(const TArmazemConfianca& outro) {
  // Only the other store's sources are shared, not its loaded X509_STORE; this store loads
  // certificates on demand by itself.
  for (const auto& f : outro.FFontes) Adicionar(f);
}

void TArmazemConfianca::Carregar(X509* folha, STACK_OF(X509) * enviados) const {
  // Works as a stack of names. It starts with the subject and issuer of the leaf and of each sent
  // certificate. Each name not seen before pulls from every source the certificates with that
  // subject. Each newly added certificate pushes its issuer, so the walk climbs toward the roots.
  // FNomesCarregados, keyed by the DER form of the name, keeps each name to one lookup across all
  // calls, which also ends the walk on cycles.
  std::vector<const X509_NAME*> pendentes;
  const auto seguir = [&pendentes](const X509* c) {
    pendentes.push_back(X509_get_subject_name(c));
    pendentes.push_back(X509_get_issuer_name(c));
  };
  seguir(folha);
  for (int i = 0; i < sk_X509_num(enviados); ++i) seguir(sk_X509_value(enviados, i));
  // Certificates parsed here stay alive in the store, so their names may be followed.
  const std::lock_guard<std::mutex> trava(FTrava);
  while (!pendentes.empty()) {
    const X509_NAME* nome = pendentes.back();
    pendentes.pop_back();
    const unsigned char* der = nullptr;
    std::size_t tamanho = 0;
    // A name with no DER form is skipped.
    if (X509_NAME_get0_der(const_cast<X509_NAME*>(nome), &der, &tamanho) != 1) continue;
    if (!FNomesCarregados.emplace(reinterpret_cast<const char*>(der), tamanho).second) continue;
    for (const auto& fonte : FFontes) {
      for (UniqueX509& c : fonte->ComSujeito(nome)) {
        // The mark discards the error that adding a duplicate raises, without clearing errors
        // queued before it.
        ERR_set_mark();
        // The same certificate in two sources (system store and a bundle) is kept once.
        const bool novo = X509_STORE_add_cert(FArmazem.get(), c.get()) == 1;
        ERR_pop_to_mark();
        // Only a new certificate's issuer is followed; for a duplicate that issuer was already
        // pushed.
        if (novo) pendentes.push_back(X509_get_issuer_name(c.get()));
      }
    }
  }
}

TConfiancaServidor TArmazemConfianca::Verificar(X509* folha, STACK_OF(X509) * enviados,
                                                std::string_view host) const {
  TConfiancaServidor r;
  // With no leaf, Avaliado stays false and only Motivo is set.
  if (!folha) {
    r.Motivo = "o servidor não apresentou certificado";
    return r;
  }
  r.Avaliado = true;
  r.Sujeito = TextoNome(X509_get_subject_name(folha));
  r.Emissor = TextoNome(X509_get_issuer_name(folha));
  r.Validade = TextoData(X509_get0_notAfter(folha));

  // Carregar must run before the context is set up, so the store already holds the issuers that
  // verification will search.
  Carregar(folha, enviados);
  UniqueX509_STORE_CTX ctx(X509_STORE_CTX_new());
  if (!ctx || X509_STORE_CTX_init(ctx.get(), FArmazem.get(), folha, enviados) != 1) {
    r.Motivo = MensagemOpenSSL("X509_STORE_CTX_init falhou");
    ERR_clear_error();
    return r;
  }
  // With the SSL server purpose, a certificate not meant for servers fails with
  // X509_V_ERR_INVALID_PURPOSE.
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
  X509_VERIFY_PARAM* p = X509_STORE_CTX_get0_param(ctx.get());
  const std::string h(host);
  if (!h.empty()) {
    // An empty host skips the name check. Otherwise an IP literal is matched against IP entries
    // and any other text as a DNS name.
    const int ok = EhEnderecoIP(h) ? X509_VERIFY_PARAM_set1_ip_asc(p, h.c_str())
                                   : X509_VERIFY_PARAM_set1_host(p, h.c_str(), h.size());
    if (ok != 1) {
      r.Motivo = MensagemOpenSSL("nome do servidor inválido para verificação");
      ERR_clear_error();
      return r;
    }
  }
  const int veredito = X509_verify_cert(ctx.get());
  r.CodigoVerificacao = X509_STORE_CTX_get_error(ctx.get());
  ERR_clear_error();
  r.Verificado = veredito == 1 && r.CodigoVerificacao == X509_V_OK;
  if (!r.Verificado) {
    // A failure reported with X509_V_OK is given X509_V_ERR_UNSPECIFIED, so Motivo always names a
    // code.
    if (r.CodigoVerificacao == X509_V_OK) r.CodigoVerificacao = X509_V_ERR_UNSPECIFIED;
    r.Motivo = MotivoVerificacao(r.CodigoVerificacao);
  }
  return r;
}

bool TArmazemConfianca::Encadeia(X509* certificado, STACK_OF(X509) * cadeia) const {
  // A null certificate skips loading and returns false below.
  if (certificado) Carregar(certificado, cadeia);
  UniqueX509_STORE_CTX ctx(X509_STORE_CTX_new());
  if (!certificado || !ctx || X509_STORE_CTX_init(ctx.get(), FArmazem.get(), certificado, cadeia) != 1) {
    ERR_clear_error();
    return false;
  }
  // Expiry is the certificate row's own finding; here only the issuer matters.
  X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(ctx.get()), X509_V_FLAG_NO_CHECK_TIME);
  const bool ok = X509_verify_cert(ctx.get()) == 1;
  ERR_clear_error();
  return ok;
}

namespace {

const std::shared_ptr<const TColecaoCertificados>& ColecaoICPBrasil() {
  // Decoded once from the embedded index. The same collection backs both the ICPBrasil store and
  // CertificadosICPBrasil.
  static const auto colecao = std::make_shared<const TColecaoCertificados>(TColecaoCertificados::DeIndice(
      {reinterpret_cast<const char*>(recursos::kIndiceICPBrasil), recursos::kIndiceICPBrasilTamanho},
      "ICP-Brasil (embutidos no programa)"));
  return colecao;
}

}  // namespace

std::vector<std::string_view> TArmazemConfianca::CertificadosICPBrasil() {
  // The views point into the static collection, which lives until the process ends.
  return ColecaoICPBrasil()->Todos();
}

std::shared_ptr<const TArmazemConfianca> TArmazemConfianca::ICPBrasil() {
  // Built once and shared as const; its only source is the embedded ICP-Brasil collection.
  static const std::shared_ptr<const TArmazemConfianca> armazem = [] {
    auto a = std::make_shared<TArmazemConfianca>();
    a->Adicionar(ColecaoICPBrasil());
    return a;
  }();
  return armazem;
}

std::shared_ptr<const TArmazemConfianca> TArmazemConfianca::Padrao() {
  // Takes the ICP-Brasil sources first, then the system's if one was found. Built once and shared
  // as const.
  static const std::shared_ptr<const TArmazemConfianca> armazem = [] {
    auto a = std::make_shared<TArmazemConfianca>();
    a->AdicionarArmazem(*ICPBrasil());
    a->AdicionarSistema();
    return a;
  }();
  return armazem;
}

}  // namespace quorel
