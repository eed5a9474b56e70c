// Cost of one enveloped signature, its verification, a schema validation and a digest.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <string>

#include "assinatura/AssinaturaXml.h"
#include "assinatura/ValidacaoSchema.h"
#include "security/HashOpenSSL.h"
#include "security/OpenSSLPtr.h"
#include "tests/support/DocumentoAssinatura.h"

namespace {

using namespace quorel;

struct TMaterial {
  UniqueEVP_PKEY Chave;
  UniqueX509 Certificado;
};

// A throwaway RSA-2048 key and a self-signed certificate for it.
const TMaterial& Material() {
  // This static local is initialised once, on the first call to Material(), so the 2048-bit key
  // generation is paid once and every benchmark after that reuses the same key and certificate.
  static const TMaterial m = [] {
    TMaterial r;
    r.Chave.reset(EVP_RSA_gen(2048));
    r.Certificado.reset(X509_new());
    // Version 2 is X.509 v3, because the version field counts from zero.
    X509_set_version(r.Certificado.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(r.Certificado.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(r.Certificado.get()), 0);
    // The certificate is valid for 86400 seconds, one day from the moment it is built.
    X509_gmtime_adj(X509_getm_notAfter(r.Certificado.get()), 86400);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(r.Certificado.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("BENCH:12345678000195"), -1, -1, 0);
    X509_set_issuer_name(r.Certificado.get(), X509_get_subject_name(r.Certificado.get()));
    X509_set_pubkey(r.Certificado.get(), r.Chave.get());
    X509_sign(r.Certificado.get(), r.Chave.get(), EVP_sha256());
    return r;
  }();
  return m;
}

// An NF-e-sized document (about 6 KB) with the signature template.
std::string DocumentoComModelo() {
  std::string itens;
  // Thirty det items, each with its product, code and value, bring the document to roughly the
  // size of a real NF-e.
  for (int i = 1; i <= 30; ++i)
    itens += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(1000 + i) +
             "</cProd><xProd>PRODUTO DE TESTE NÚMERO " + std::to_string(i) +
             "</xProd><qCom>1.0000</qCom><vProd>10.00</vProd></prod></det>";
  // AssinarXml fills a Signature template whose SignatureValue is still empty, so the document
  // must already carry that template before signing.
  return R"(<?xml version="1.0" encoding="UTF-8"?>)" + teste::DocumentoNFe(itens, true);
}

void BM_AssinarXml(benchmark::State& state) {
  const std::string xml = DocumentoComModelo();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        AssinarXml(xml, "infNFe", "", "", Material().Certificado.get(), Material().Chave.get()));
}
BENCHMARK(BM_AssinarXml);

void BM_VerificarAssinaturaXml(benchmark::State& state) {
  // The document is signed once, before the loop, so only the verification is timed.
  const std::string assinado = AssinarXml(DocumentoComModelo(), "infNFe", "", "",
                                          Material().Certificado.get(), Material().Chave.get());
  std::string msg;
  // The same msg string is reused on every iteration, and its contents are never checked.
  for (auto _ : state) benchmark::DoNotOptimize(VerificarAssinaturaXml(assinado, msg, "infNFe", "", ""));
}
BENCHMARK(BM_VerificarAssinaturaXml);

void BM_ValidarPedidoDeStatus(benchmark::State& state) {
  // ValidarXmlSchema parses the schema file on each call, so each iteration times the schema load
  // together with the validation.
  const std::string schema = std::string(QUOREL_SOURCE_DIR) + "/resources/Schemas/NFe/consStatServ_v4.00.xsd";
  const std::string xml =
      R"(<consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>)";
  std::string msg;
  for (auto _ : state) benchmark::DoNotOptimize(ValidarXmlSchema(xml, schema, msg));
}
BENCHMARK(BM_ValidarPedidoDeStatus);

void BM_CalcularHashSHA256(benchmark::State& state) {
  // The argument is the input size in bytes; the registered value 1 << 20 gives 1 MiB of 'x'.
  const std::string dados(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(CalcularHash(dados, TSSLDgst::dgstSHA256));
  // Reporting bytes processed makes the library show throughput in bytes per second.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalcularHashSHA256)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
