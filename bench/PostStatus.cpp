// One status post as a whole process, the way the product makes it: the facade with the configured
// back end opens the PFX, and the SOAP transport posts the envelope over a fresh TLS connection with
// the certificate as client certificate. Exit 0 when the reply carries cStat 107.
//
//   bench_post_status URL PFX SENHA ENVELOPE [SOAPACTION]

#include <fstream>
#include <iostream>
#include <sstream>

#include "security/TDFeSSL.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "uso: " << argv[0] << " URL PFX SENHA ENVELOPE [SOAPACTION]\n";
    return 2;
  }
  try {
    std::ifstream f(argv[4], std::ios::binary);
    std::stringstream envelope;
    envelope << f.rdbuf();
    quorel::TDFeSSL ssl;
    ssl.SetArquivoPFX(argv[2]);
    ssl.SetSenha(argv[3]);
    ssl.SetSSLLib(quorel::TSSLLib::libCapicomSoap);
    const std::string resposta = ssl.Enviar(envelope.str(), argv[1], argc > 5 ? argv[5] : "");
    return resposta.find("<cStat>107</cStat>") != std::string::npos ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
