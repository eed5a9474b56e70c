#pragma once
// A facade back end for tests that answers in memory like a SEFAZ status service: it records every
// post and answers with what the test scripted, by default a reply in the layout the SOAP action
// names (wrapper, reply root and version of the real services), echoing the request's tpAmb and
// cUF.

#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "security/TDFeSSLClass.h"
#include "xml/DataHora.h"

namespace quorel::teste {

struct TEnvio {
  std::string ConteudoXML;
  std::string URL;
  std::string SoapAction;
  std::string MimeType;
};

// The fields of a status reply; empty texts leave the element out.
struct TRespostaStatus {
  std::string cStat = "107";
  std::string xMotivo = "Serviço em Operação";
  std::string dhRecbto = "2024-03-05T10:20:30-03:00";
  std::string tMed = "1";
  std::string dhRetorno;
  std::string xObs;
};

// A whole SOAP 1.2 reply as the service named by SoapAction writes it. tpAmb and cUF are taken
// from the request envelope (cUF from the header when the document has none).
std::string RespostaSefaz(const TEnvio& envio, const TRespostaStatus& campos = {});

// A failure of the transport, as the facade raises it.
struct TFalha {
  explicit TFalha(std::string m, std::string c = {}) : mensagem(std::move(m)), corpo(std::move(c)) {}
  std::string mensagem;
  std::string corpo;  // what the server sent before the transport refused it (an error page)
};

class TSefazEmMemoria : public TDFeSSLClass {
 public:
  using TResposta = std::variant<std::string, TFalha>;

  explicit TSefazEmMemoria(TDFeSSL& ssl) : TDFeSSLClass(ssl) {}

  // Answers queued by the test, used in order; when none is left, RespostaSefaz(envio, Padrao).
  std::deque<TResposta> Respostas;
  TRespostaStatus Padrao;
  // Called at the start of every post (a test moves its clock here).
  std::function<void(const TEnvio&)> AoEnviar;
  std::vector<TEnvio> Envios;

  TDataHora Vencimento = TDataHora::De(2099, 12, 31);
  int CodigoHTTP = 0;
  int CodigoInterno = 0;
  int LeiturasDeVencimento = 0;

  std::string Enviar(const std::string& ConteudoXML, const std::string& URL, const std::string& SoapAction,
                     const std::string& MimeType) override;
  TDataHora CertDataVenc() override {
    ++LeiturasDeVencimento;
    return Vencimento;
  }
  int HTTPResultCode() override { return CodigoHTTP; }
  int InternalErrorCode() override { return CodigoInterno; }
  std::string RespostaRecebida() override { return CorpoRecebido; }
  std::string CorpoRecebido;
};

}  // namespace quorel::teste
