/*
 * Lists, finds and imports the certificates of the user's store. The options come from the
 * environment: a data folder for PKCS#12 files and a PKCS#11 module for tokens. The folder scan
 * keeps a .crt only when a .pfx or .p12 with the same stem sits beside it. Token certificates are
 * read through a shared module handle. Listar and Localizar both search the folder before the
 * tokens. ImportarPFX opens the file with the password before it writes anything, then writes both
 * files under the certificate's serial number.
 */
#include "security/TArmazemCertificados.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "security/ErroOpenSSL.h"
#include "security/OpenSSLPtr.h"
#include "security/TDFeSSLClass.h"
#include "xml/ArquivoAtomico.h"
#include "xml/Excecoes.h"
#include "xml/PastaPessoal.h"
#include "xml/PastaPrivada.h"

namespace fs = std::filesystem;

namespace quorel {

namespace {

constexpr const char* kModuloPadrao = "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so";

std::string Ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? std::string(v) : std::string();
}

UniqueX509 LerCrt(const fs::path& arquivo) {
  // A missing file or one with no PEM certificate yields null, and the caller skips that entry.
  // The PEM error is cleared so it cannot show up in a later message.
  std::FILE* f = std::fopen(arquivo.c_str(), "rb");
  if (!f) return nullptr;
  UniqueX509 x(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  ERR_clear_error();
  return x;
}

// The PFX beside a .crt: same stem, .pfx or .p12.
fs::path PFXAoLado(const fs::path& crt) {
  // .pfx is tried before .p12, so when both exist the .pfx is used.
  for (const char* ext : {".pfx", ".p12"}) {
    fs::path p = crt;
    p.replace_extension(ext);
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

// Replaced whole and readable by the owner only, so a failed import never leaves half a file.
void GravarArquivo(const fs::path& destino, std::string_view dados) {
  try {
    GravarArquivoAtomico(destino.string(), dados, 0600);
  } catch (const std::system_error& e) {
    throw EZeltDFeException("Erro ao gravar o arquivo: " + destino.string() + " (" + e.code().message() +
                            ")");
  }
}

std::string PEMDe(const X509& cert) {
  const UniqueBIO bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), const_cast<X509*>(&cert)) != 1)
    throw EZeltDFeException("Erro ao converter o certificado para PEM: " + MensagemOpenSSL());
  char* p = nullptr;
  // The pointer refers to the BIO's own buffer, so the bytes are copied into the string before the
  // BIO is freed on return.
  const long n = BIO_get_mem_data(bio.get(), &p);
  return std::string(p, static_cast<std::size_t>(n));
}

std::string OrigemToken(const std::string& token) {
  return "pkcs11:token=" + token;
}

}  // namespace

TOpcoesArmazem TOpcoesArmazem::DoAmbiente() {
  TOpcoesArmazem o;
  std::string dados = Ambiente("XDG_DATA_HOME");
  // XDG_DATA_HOME is used only when it is an absolute path. An unset, empty or relative value
  // falls back to ~/.local/share, e.g. "dados" gives ~/.local/share/quorel/certificados/.
  if (dados.empty() || dados.front() != '/') dados = (PastaPessoal() / ".local/share").string();
  o.PastaPKCS12 = dados + "/quorel/certificados/";
  if (const char* m = std::getenv("QUOREL_PKCS11_MODULE")) {
    // A variable that is set but empty still counts as chosen. The module name is then empty,
    // which CertificadosDosTokens treats as no tokens.
    o.ModuloPKCS11 = m;
    o.ModuloEscolhido = true;
  } else {
    o.ModuloPKCS11 = kModuloPadrao;
  }
  return o;
}

TItemArmazem ItemDoCertificado(const TCertificadoCarregado& cert, std::string origem) {
  const TFatosCertificado& f = cert.Fatos();
  TItemArmazem i;
  i.NumeroSerie = f.NumeroSerie;
  i.SubjectName = f.SubjectName;
  i.IssuerName = f.IssuerName;
  i.RazaoSocial = TDFeSSLClass::ExtrairRazaoSocialDoSubject(f.SubjectName);
  i.CNPJ = f.CNPJ;
  i.Certificadora = TDFeSSLClass::ExtrairCertificadoraDoIssuer(f.IssuerName);
  i.DataInicio = f.DataInicio;
  i.DataVenc = f.DataVenc;
  i.Tipo = cert.Tipo();
  i.Origem = std::move(origem);
  return i;
}

TArmazemCertificados::TArmazemCertificados(TOpcoesArmazem opcoes) : FOpcoes(std::move(opcoes)) {}

std::vector<std::unique_ptr<TCertificadoCarregado>> TArmazemCertificados::CertificadosDaPasta() const {
  std::vector<fs::path> crts;
  std::error_code ec;
  // The error_code overload turns a missing or unreadable folder into an empty list instead of an
  // exception. The sort gives a stable file-name order, since the iteration order is unspecified.
  if (!FOpcoes.PastaPKCS12.empty())
    for (const auto& e : fs::directory_iterator(FOpcoes.PastaPKCS12, ec))
      if (e.path().extension() == ".crt") crts.push_back(e.path());
  std::sort(crts.begin(), crts.end());
  std::vector<std::unique_ptr<TCertificadoCarregado>> r;
  for (const auto& crt : crts) {
    const fs::path pfx = PFXAoLado(crt);
    if (pfx.empty()) continue;  // a certificate without its PFX has no key to offer
    UniqueX509 x = LerCrt(crt);
    if (x) r.push_back(std::make_unique<TCertificadoPastaPKCS12>(std::move(x), pfx.string()));
  }
  return r;
}

std::vector<std::unique_ptr<TCertificadoCarregado>> TArmazemCertificados::CertificadosDosTokens() const {
  std::vector<std::unique_ptr<TCertificadoCarregado>> r;
  if (FOpcoes.ModuloPKCS11.empty()) return r;
  // Only the default module is checked for existence first; a chosen module goes straight to
  // Obter, so a bad path is reported.
  if (!FOpcoes.ModuloEscolhido) {
    std::error_code ec;
    if (!fs::exists(FOpcoes.ModuloPKCS11, ec)) return r;
  }
  try {
    // Each TCertificadoToken shares the module, so the module stays loaded while any certificate
    // from it is alive.
    std::shared_ptr<TModuloPKCS11> modulo = TModuloPKCS11::Obter(FOpcoes.ModuloPKCS11);
    for (auto& c : modulo->ListarCertificados())
      r.push_back(std::make_unique<TCertificadoToken>(modulo, std::move(c)));
  } catch (const EZeltDFeException&) {
    // The default module present but unusable (p11-kit with no module configured, as on a fresh
    // install) hides no token the user asked for: the A1 certificates are still listed.
    if (FOpcoes.ModuloEscolhido) throw;
    // Certificates gathered before the failure are dropped with it.
    r.clear();
  }
  return r;
}

std::vector<TItemArmazem> TArmazemCertificados::Listar() const {
  std::vector<TItemArmazem> r;
  for (const auto& c : CertificadosDaPasta())
    r.push_back(ItemDoCertificado(*c, static_cast<const TCertificadoPastaPKCS12&>(*c).ArquivoPFX()));
  for (const auto& c : CertificadosDosTokens())
    r.push_back(ItemDoCertificado(*c, OrigemToken(static_cast<const TCertificadoToken&>(*c).Token())));
  return r;
}

std::unique_ptr<TCertificadoCarregado> TArmazemCertificados::Localizar(std::string_view numeroSerie) const {
  // An empty serial matches nothing and triggers no scan. Every other call rebuilds both lists
  // from disk and the tokens.
  if (numeroSerie.empty()) return nullptr;
  for (auto& c : CertificadosDaPasta())
    if (MesmoNumeroSerie(c->Fatos().NumeroSerie, numeroSerie)) return std::move(c);
  for (auto& c : CertificadosDosTokens())
    if (MesmoNumeroSerie(c->Fatos().NumeroSerie, numeroSerie)) return std::move(c);
  return nullptr;
}

TItemArmazem TArmazemCertificados::ImportarPFX(const std::string& arquivo, std::string_view senha) const {
  if (FOpcoes.PastaPKCS12.empty()) throw EZeltDFeException("Pasta de certificados não definida");
  const std::string dados = LerArquivoBinario(arquivo);
  // A wrong password makes AbrirPKCS12 raise here, before the folder or any file is touched.
  TCertificadoPFX cert(AbrirPKCS12(dados, senha, arquivo));

  const fs::path pasta(FOpcoes.PastaPKCS12);
  if (const std::error_code ec = CriarPastaPrivada(pasta))
    throw EZeltDFeException("Erro ao criar a pasta: " + pasta.string() + " (" + ec.message() + ")");
  // Runs even when the folder already existed.
  RestringirAoDono(pasta);

  // The files are named after the serial number, so importing the same certificate again
  // overwrites both of them.
  const std::string nome = cert.Fatos().NumeroSerie;
  const fs::path pfx = pasta / (nome + ".pfx");
  const fs::path crt = pasta / (nome + ".crt");
  GravarArquivo(pfx, dados);  // the file as given: its key stays encrypted under the user's password
  // The .crt is written after the .pfx. If this write fails, the lone .pfx is never listed,
  // because the scan starts from .crt files.
  GravarArquivo(crt, PEMDe(cert.Certificado()));
  return ItemDoCertificado(cert, pfx.string());
}

}  // namespace quorel
