// quorel-indice-certificados PEM SAIDA: writes the certificates of a PEM file as the index a
// TColecaoCertificados reads (security/ColecaoCertificados.h): for each, the OpenSSL hash of its
// subject and its DER length (4 bytes each, little-endian), then the DER. Run at build time, so the
// program never decodes the shipped CA certificates nor hashes their names.
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

struct TLiberar {
  void operator()(BIO* b) const noexcept { BIO_free_all(b); }
  void operator()(X509* c) const noexcept { X509_free(c); }
  void operator()(unsigned char* p) const noexcept { OPENSSL_free(p); }
};

void EscreverU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

int Falhar(const std::string& motivo) {
  char texto[256] = {};
  ERR_error_string_n(ERR_get_error(), texto, sizeof texto);
  std::cerr << "quorel-indice-certificados: " << motivo << (texto[0] ? std::string(": ") + texto : "")
            << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "uso: quorel-indice-certificados ENTRADA.pem SAIDA\n";
    return 2;
  }
  std::unique_ptr<BIO, TLiberar> bio(BIO_new_file(argv[1], "r"));
  if (!bio) return Falhar(std::string("não foi possível abrir ") + argv[1]);
  std::string indice;
  int quantidade = 0;
  for (;;) {
    std::unique_ptr<X509, TLiberar> c(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!c) break;
    int ok = 0;
    const unsigned long hash = X509_NAME_hash_ex(X509_get_subject_name(c.get()), nullptr, nullptr, &ok);
    unsigned char* der = nullptr;
    const int n = i2d_X509(c.get(), &der);
    const std::unique_ptr<unsigned char, TLiberar> donoDer(der);
    if (!ok || n <= 0) return Falhar("certificado " + std::to_string(quantidade + 1) + " ilegível");
    EscreverU32(indice, static_cast<std::uint32_t>(hash));
    EscreverU32(indice, static_cast<std::uint32_t>(n));
    indice.append(reinterpret_cast<const char*>(der), static_cast<std::size_t>(n));
    ++quantidade;
  }
  const unsigned long erro = ERR_peek_last_error();
  if (quantidade == 0 || (erro && ERR_GET_REASON(erro) != PEM_R_NO_START_LINE))
    return Falhar(std::string("certificados ilegíveis em ") + argv[1]);
  std::ofstream saida(argv[2], std::ios::binary | std::ios::trunc);
  if (!saida.write(indice.data(), static_cast<std::streamsize>(indice.size())) || !saida.flush())
    return Falhar(std::string("não foi possível gravar ") + argv[2]);
  return 0;
}
