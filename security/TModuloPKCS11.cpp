#include "security/TModuloPKCS11.h"

#include <libp11.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <p11-kit/pkcs11.h>

#include <algorithm>
#include <map>

#include "security/BibliotecaDinamica.h"
#include "security/ErroOpenSSL.h"
#include "security/TCertificadosComPIN.h"
#include "security/TextoSecreto.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

// libp11 is opened with the first module: a run with a certificate file never loads it.
struct TLibP11 {
  decltype(&PKCS11_CTX_new) CtxNovo;
  decltype(&PKCS11_CTX_load) CtxCarregar;
  decltype(&PKCS11_CTX_unload) CtxDescarregar;
  decltype(&PKCS11_CTX_free) CtxLiberar;
  decltype(&PKCS11_enumerate_slots) ListarSlots;
  decltype(&PKCS11_release_all_slots) LiberarSlots;
  decltype(&PKCS11_enumerate_certs) ListarCertificados;
  decltype(&PKCS11_find_key) AcharChave;
  decltype(&PKCS11_get_private_key) ChavePrivada;
  decltype(&PKCS11_is_logged_in) Logado;
  decltype(&PKCS11_login) Entrar;
  decltype(&ERR_get_CKR_code) CodigoCKR;
};

TLibP11 CarregarLibP11() {
  try {
    const TBibliotecaDinamica b("libp11.so.3");
    TLibP11 l{};
    b.Resolver(l.CtxNovo, "PKCS11_CTX_new");
    b.Resolver(l.CtxCarregar, "PKCS11_CTX_load");
    b.Resolver(l.CtxDescarregar, "PKCS11_CTX_unload");
    b.Resolver(l.CtxLiberar, "PKCS11_CTX_free");
    b.Resolver(l.ListarSlots, "PKCS11_enumerate_slots");
    b.Resolver(l.LiberarSlots, "PKCS11_release_all_slots");
    b.Resolver(l.ListarCertificados, "PKCS11_enumerate_certs");
    b.Resolver(l.AcharChave, "PKCS11_find_key");
    b.Resolver(l.ChavePrivada, "PKCS11_get_private_key");
    b.Resolver(l.Logado, "PKCS11_is_logged_in");
    b.Resolver(l.Entrar, "PKCS11_login");
    b.Resolver(l.CodigoCKR, "ERR_get_CKR_code");
    return l;
  } catch (const EBibliotecaDinamica& e) {
    throw EZeltDFeException(std::string("Erro ao carregar a biblioteca PKCS#11 (libp11): ") + e.what());
  }
}

// Loaded once; a failed load raises again on the next use.
const TLibP11& LibP11() {
  static const TLibP11 l = CarregarLibP11();
  return l;
}

// PKCS#11 return values libp11 reports as the reason of its errors.
constexpr int kCKR_PIN_INCORRECT = 0xA0;
constexpr int kCKR_PIN_LOCKED = 0xA4;
constexpr int kCKR_USER_ALREADY_LOGGED_IN = 0x100;

std::string Texto(const char* s) {
  return s ? std::string(s) : std::string();
}

bool MesmoToken(const PKCS11_SLOT& slot, const TCertificadoNoToken& cert) {
  return slot.token && slot.token->initialized && Texto(slot.token->label) == cert.Token &&
         Texto(slot.token->serialnr) == cert.SerieToken;
}

// The token's certificate equal to cert, or null.
PKCS11_CERT* AcharCertificado(PKCS11_SLOT* slot, const X509* cert) {
  PKCS11_CERT* certs = nullptr;
  unsigned int n = 0;
  if (LibP11().ListarCertificados(slot->token, &certs, &n) != 0) return nullptr;
  for (unsigned int i = 0; i < n; ++i)
    if (certs[i].x509 && X509_cmp(certs[i].x509, cert) == 0) return &certs[i];
  return nullptr;
}

// Storage whose content is never destroyed. The loaded modules stay initialised until the process
// ends: a module's library has static objects of its own that the exit sequence may destroy before
// any exit-time code of ours could run C_Finalize (SoftHSM2 crashes then). They stay reachable, so
// leak checkers do not count them.
template <typename T>
union TSemDestruir {
  TSemDestruir() : Valor() {}
  ~TSemDestruir() {}
  T Valor;
};

}  // namespace

std::shared_ptr<TModuloPKCS11> TModuloPKCS11::Obter(const std::string& caminho) {
  static std::mutex trava;
  static TSemDestruir<std::map<std::string, std::shared_ptr<TModuloPKCS11>>> modulos;
  const std::lock_guard guarda(trava);
  auto& m = modulos.Valor[caminho];
  if (!m) m.reset(new TModuloPKCS11(caminho));  // private constructor: make_shared cannot reach it
  return m;
}

void TModuloPKCS11::LiberarContexto(PKCS11_CTX* c) {
  LibP11().CtxLiberar(c);
}

void TModuloPKCS11::DescarregarContexto(PKCS11_CTX* c) {
  LibP11().CtxDescarregar(c);
}

TModuloPKCS11::TModuloPKCS11(std::string caminho) : FCaminho(std::move(caminho)) {
  ERR_clear_error();
  FCtx.reset(LibP11().CtxNovo());
  if (!FCtx) throw EZeltDFeException("Erro ao criar o contexto PKCS#11: " + MensagemOpenSSL());
  if (LibP11().CtxCarregar(FCtx.get(), FCaminho.c_str()) != 0)
    throw EZeltDFeException("Erro ao carregar o módulo PKCS#11: " + FCaminho + "\r\n" + MensagemOpenSSL());
  FCarregado.reset(FCtx.get());
  // The module libp11 loaded (the same instance): without its function list every listing is served
  // from the first enumeration.
  try {
    CK_C_GetFunctionList obter = nullptr;
    TBibliotecaDinamica(FCaminho).Resolver(obter, "C_GetFunctionList");
    CK_FUNCTION_LIST* funcoes = nullptr;
    if (obter(&funcoes) == CKR_OK) FFuncoes = funcoes;
  } catch (const EBibliotecaDinamica&) {
    // libp11 opened it above; without the list only the token changes go unseen
  }
}

std::string TModuloPKCS11::TokensPresentes() const {
  const auto* f = static_cast<const CK_FUNCTION_LIST*>(FFuncoes);
  if (!f) return {};
  CK_ULONG n = 0;
  if (f->C_GetSlotList(CK_TRUE, nullptr, &n) != CKR_OK) return {};
  std::vector<CK_SLOT_ID> ids(n);
  if (n && f->C_GetSlotList(CK_TRUE, ids.data(), &n) != CKR_OK) return {};
  ids.resize(std::min<std::size_t>(ids.size(), n));
  std::string r;
  for (const CK_SLOT_ID id : ids) {
    CK_TOKEN_INFO info{};
    if (f->C_GetTokenInfo(id, &info) != CKR_OK) continue;  // removed meanwhile
    r += std::to_string(id) + ":" + std::to_string(info.flags & CKF_TOKEN_INITIALIZED) + ":";
    r.append(reinterpret_cast<const char*>(info.label), sizeof info.label);
    r.append(reinterpret_cast<const char*>(info.serialNumber), sizeof info.serialNumber);
    r += ';';
  }
  return r.empty() ? "-" : r;
}

TModuloPKCS11::~TModuloPKCS11() {
  // The slot lists go before the module is unloaded and the context freed (by their owners).
  for (const TLista& l : FAntigas) LibP11().LiberarSlots(FCtx.get(), l.Slots, l.Num);
  if (FAtual.Slots) LibP11().LiberarSlots(FCtx.get(), FAtual.Slots, FAtual.Num);
}

std::vector<TCertificadoNoToken> TModuloPKCS11::ListarCertificados() {
  const std::lock_guard guarda(FTrava);
  ERR_clear_error();
  const std::string presentes = TokensPresentes();
  if (!FAtual.Slots || (!presentes.empty() && presentes != FPresentes)) {
    TLista nova;
    if (LibP11().ListarSlots(FCtx.get(), &nova.Slots, &nova.Num) != 0)
      throw EZeltDFeException("Erro ao listar os leitores do módulo PKCS#11: " + FCaminho + "\r\n" +
                              MensagemOpenSSL());
    if (FAtual.Slots) FAntigas.push_back(FAtual);
    FAtual = nova;
    FPresentes = presentes;
  }

  std::vector<TCertificadoNoToken> r;
  for (unsigned int s = 0; s < FAtual.Num; ++s) {
    PKCS11_SLOT& slot = FAtual.Slots[s];
    if (!slot.token || !slot.token->initialized) continue;
    PKCS11_CERT* certs = nullptr;
    unsigned int n = 0;
    if (LibP11().ListarCertificados(slot.token, &certs, &n) != 0) {
      ERR_clear_error();  // one unreadable token does not hide the others
      continue;
    }
    for (unsigned int i = 0; i < n; ++i) {
      if (!certs[i].x509) continue;
      TCertificadoNoToken c;
      c.Certificado.reset(X509_dup(certs[i].x509));
      if (!c.Certificado) continue;
      c.Token = Texto(slot.token->label);
      c.SerieToken = Texto(slot.token->serialnr);
      r.push_back(std::move(c));
    }
  }
  return r;
}

PKCS11_SLOT* TModuloPKCS11::Slot(const TCertificadoNoToken& cert) {
  for (unsigned int s = 0; s < FAtual.Num; ++s)
    if (MesmoToken(FAtual.Slots[s], cert)) return &FAtual.Slots[s];
  throw EZeltDFeException("Token \"" + cert.Token + "\" não encontrado no módulo PKCS#11: " + FCaminho);
}

void TModuloPKCS11::Login(const TCertificadoNoToken& cert, std::string_view pin) {
  const std::lock_guard guarda(FTrava);
  ERR_clear_error();
  PKCS11_SLOT* slot = Slot(cert);
  int logado = 0;
  if (LibP11().Logado(slot, 0, &logado) == 0 && logado) return;
  const TTextoSecreto clara(pin);
  if (LibP11().Entrar(slot, 0, clara.CStr()) == 0) return;
  const unsigned long e = ERR_peek_last_error();
  if (ERR_GET_LIB(e) == LibP11().CodigoCKR()) {
    if (ERR_GET_REASON(e) == kCKR_USER_ALREADY_LOGGED_IN) {  // through another certificate of the token
      ERR_clear_error();
      return;
    }
    if (ERR_GET_REASON(e) == kCKR_PIN_INCORRECT) {
      ERR_clear_error();
      throw EPINIncorreto("PIN incorreto");
    }
    if (ERR_GET_REASON(e) == kCKR_PIN_LOCKED) {
      ERR_clear_error();
      throw EZeltDFeException("PIN bloqueado no token \"" + cert.Token + "\"");
    }
  }
  throw EZeltDFeException(MensagemOpenSSL());
}

UniqueEVP_PKEY TModuloPKCS11::ChavePrivada(const TCertificadoNoToken& cert) {
  const std::lock_guard guarda(FTrava);
  ERR_clear_error();
  PKCS11_CERT* c = AcharCertificado(Slot(cert), cert.Certificado.get());
  PKCS11_KEY* k = c ? LibP11().AcharChave(c) : nullptr;
  UniqueEVP_PKEY chave(k ? LibP11().ChavePrivada(k) : nullptr);
  ERR_clear_error();
  return chave;
}

std::vector<UniqueX509> TModuloPKCS11::Cadeia(const TCertificadoNoToken& cert) {
  const std::lock_guard guarda(FTrava);
  PKCS11_SLOT* slot = Slot(cert);
  PKCS11_CERT* certs = nullptr;
  unsigned int n = 0;
  std::vector<UniqueX509> r;
  if (LibP11().ListarCertificados(slot->token, &certs, &n) != 0) {
    ERR_clear_error();
    return r;
  }
  const X509* atual = cert.Certificado.get();
  // Walk up issuer by issuer; a self-signed certificate or a missing issuer ends the chain.
  for (unsigned int passo = 0; passo < n; ++passo) {
    if (X509_check_issued(const_cast<X509*>(atual), const_cast<X509*>(atual)) == X509_V_OK) break;
    const X509* emissor = nullptr;
    for (unsigned int i = 0; i < n && !emissor; ++i)
      if (certs[i].x509 && X509_cmp(certs[i].x509, atual) != 0 &&
          X509_check_issued(certs[i].x509, const_cast<X509*>(atual)) == X509_V_OK)
        emissor = certs[i].x509;
    if (!emissor) break;
    r.emplace_back(X509_dup(emissor));
    atual = emissor;
  }
  return r;
}

}  // namespace quorel
