// The failure layer of a status call, from what the transport reports and from the reply.
// The codes and messages are libcurl's and OpenSSL's own (a refused client certificate under
// TLS 1.3 races between a send and a receive error).

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "verificacao/TDiagnostico.h"

namespace quorel {
namespace {

// The preamble a failed status call's message can carry. The checks below require the diagnosis to
// drop it, so neither its "Inativo ou Inoperante" nor its CRLF line breaks ever reach the
// diagnosis text.
constexpr const char* kPrefixo =
    "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n";

// Only the facts a failure carries, with no transport fields attached, so the layer must come from
// the first flag, the libcurl code, the HTTP code and the message text.
TEST(Diagnostico, CamadaDaExcecao) {
  struct Caso {
    TFatosFalha fatos;
    TCamadaFalha camada;
    bool recusado;
  };
  // Both rows with the first flag false are local even with curl code 7 and HTTP 200. The same
  // curl code splits by message: three CURLE_OPERATION_TIMEDOUT texts give TLS, TCP and HTTP, and
  // the proxy's name in a COULDNT_CONNECT text gives cfProxy. For example, "Recv failure:
  // Connection reset by peer" under CURLE_RECV_ERROR is HTTP, while an OpenSSL "certificate
  // required" alert under the same code is a TLS refusal. The fifth field set true keeps the
  // verification failure in TLS but no longer counts it as refused.
  const Caso casos[] = {
      {{false, 0, 0, "URL não definida para: TNFeStatusServico"}, TCamadaFalha::cfLocal, false},
      {{false, 7, 200, std::string(kPrefixo) + "Data de Validade do Certificado já expirou: 01/01/2024"},
       TCamadaFalha::cfLocal,
       false},
      {{true, CURLE_COULDNT_RESOLVE_HOST, 0, "Could not resolve host: nfe.sefaz.xx.gov.br"},
       TCamadaFalha::cfResolucaoNome,
       false},
      {{true, CURLE_COULDNT_CONNECT, 0, "Failed to connect to 127.0.0.1 port 9: Connection refused"},
       TCamadaFalha::cfConexaoTCP,
       false},
      {{true, CURLE_COULDNT_CONNECT, 0, "Failed to connect to proxy.local port 3128"},
       TCamadaFalha::cfProxy,
       false},
      {{true, CURLE_RECV_ERROR, 0, "CONNECT tunnel failed, response 407"}, TCamadaFalha::cfProxy, false},
      {{true, CURLE_OPERATION_TIMEDOUT, 0, "SSL connection timeout"}, TCamadaFalha::cfHandshakeTLS, false},
      {{true, CURLE_OPERATION_TIMEDOUT, 0, "Connection timed out after 300 milliseconds"},
       TCamadaFalha::cfConexaoTCP,
       false},
      {{true, CURLE_OPERATION_TIMEDOUT, 0,
        "Operation timed out after 5001 milliseconds with 0 bytes received"},
       TCamadaFalha::cfHTTP,
       false},
      {{true, CURLE_RECV_ERROR, 0,
        "OpenSSL SSL_read: error:0A00045C:SSL routines::tlsv13 alert certificate required"},
       TCamadaFalha::cfHandshakeTLS,
       true},
      {{true, CURLE_SEND_ERROR, 0, "OpenSSL: sslv3 alert certificate expired"},
       TCamadaFalha::cfHandshakeTLS,
       true},
      // The server's "certificate expired" alert, as libcurl reports it; a real verification
      // failure when the server's certificate is being checked.
      {{true, CURLE_PEER_FAILED_VERIFICATION, 0,
        "SSL certificate problem: unable to get local issuer certificate"},
       TCamadaFalha::cfHandshakeTLS,
       true},
      {{true, CURLE_PEER_FAILED_VERIFICATION, 0,
        "SSL certificate problem: unable to get local issuer certificate", true},
       TCamadaFalha::cfHandshakeTLS,
       false},
      {{true, CURLE_SSL_CONNECT_ERROR, 0, "error:0A000410:SSL routines::sslv3 alert handshake failure"},
       TCamadaFalha::cfHandshakeTLS,
       false},
      {{true, CURLE_RECV_ERROR, 0, "Recv failure: Connection reset by peer"}, TCamadaFalha::cfHTTP, false},
      {{true, CURLE_GOT_NOTHING, 0, "Empty reply from server"}, TCamadaFalha::cfHTTP, false},
      {{true, 0, 404, "Not Found (404) - 'https://127.0.0.1/ws'"}, TCamadaFalha::cfHTTP, false},
      {{true, 0, 200,
        "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\""},
       TCamadaFalha::cfHTTP,
       false},
      // No transport code at all: the transport's texts still tell the layer.
      {{true, 0, 0, "Failed to connect to 127.0.0.1 port 9 - URL:https://127.0.0.1:9/ws - SOAPAction:x"},
       TCamadaFalha::cfConexaoTCP,
       false},
      {{true, 0, 0, "Senha do certificado inválida"}, TCamadaFalha::cfLocal, false},
  };
  // The message names each case, so a failing row shows which text it came from.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fatos.Mensagem);
    const TDiagnostico d = DiagnosticarExcecao(c.fatos);
    // NomeCamada prints the layer by name instead of its enum value.
    EXPECT_EQ(d.Camada, c.camada) << NomeCamada(d.Camada);
    EXPECT_EQ(d.CertificadoRecusado, c.recusado);
    // Each diagnosis text opens with the description of its layer.
    EXPECT_TRUE(d.Texto.starts_with(DescricaoCamada(c.camada))) << d.Texto;
    // The preamble must not leak into the text.
    EXPECT_EQ(d.Texto.find("Inativo ou Inoperante"), std::string::npos) << d.Texto;
    // The text must stay on one line.
    EXPECT_EQ(d.Texto.find('\n'), std::string::npos) << d.Texto;
  }
}

// With the transport's facts the layer comes from the fields; each message below says something
// else on purpose, so a diagnosis that still read the prose would land elsewhere.
TEST(Diagnostico, CamadaDosFatosDoTransporte) {
  // nome labels the case in the trace; mensagem is the prose the transport would report.
  struct Caso {
    const char* nome;
    TFatosTransporte fatos;
    std::string mensagem;
    TCamadaFalha camada;
    bool recusado;
  };
  // alerta defaults to -1 and http to 0, which are the values every case uses when it leaves them
  // out.
  const auto fatos = [](int codigo, TFaseTransporte fase, int alerta = -1, int http = 0) {
    TFatosTransporte t;
    t.CodigoCurl = codigo;
    t.Fase = fase;
    t.AlertaTLS = alerta;
    t.CodigoHTTP = http;
    return t;
  };
  // A TLS abort with the server marked as refused: the server's certificate failed, so the layer
  // is cfServidorTLS and the client certificate does not count as refused.
  TFatosTransporte recusadoEstrito = fatos(CURLE_ABORTED_BY_CALLBACK, TFaseTransporte::ftTLS);
  recusadoEstrito.Servidor.Recusado = true;
  // Fields override prose. "Recv failure: Connection reset by peer" with alert 48 in the receive
  // phase gives a TLS refusal, where the same text alone gave cfHTTP above. "OpenSSL: certificate
  // required" with alert 40 stays unrefused. "Failed to connect to proxy..." in the connection
  // phase is TCP, not proxy.
  const Caso casos[] = {
      {"tempo esgotado resolvendo", fatos(CURLE_OPERATION_TIMEDOUT, TFaseTransporte::ftResolucao),
       "Operation timed out after 300 milliseconds", TCamadaFalha::cfResolucaoNome, false},
      {"tempo esgotado no handshake", fatos(CURLE_OPERATION_TIMEDOUT, TFaseTransporte::ftTLS),
       "Connection timed out after 300 milliseconds", TCamadaFalha::cfHandshakeTLS, false},
      {"tempo esgotado no tcp", fatos(CURLE_OPERATION_TIMEDOUT, TFaseTransporte::ftConexao),
       "Operation timed out", TCamadaFalha::cfConexaoTCP, false},
      {"tempo esgotado na resposta", fatos(CURLE_OPERATION_TIMEDOUT, TFaseTransporte::ftRecepcao),
       "SSL connection timeout", TCamadaFalha::cfHTTP, false},
      {"conexao recusada pelo proxy", fatos(CURLE_COULDNT_CONNECT, TFaseTransporte::ftProxy),
       "Failed to connect to 10.0.0.1 port 3128", TCamadaFalha::cfProxy, false},
      {"conexao recusada pelo servidor", fatos(CURLE_COULDNT_CONNECT, TFaseTransporte::ftConexao),
       "Failed to connect to proxy.sefaz.gov.br port 443", TCamadaFalha::cfConexaoTCP, false},
      {"alerta unknown_ca depois do handshake", fatos(CURLE_RECV_ERROR, TFaseTransporte::ftRecepcao, 48),
       "Recv failure: Connection reset by peer", TCamadaFalha::cfHandshakeTLS, true},
      {"alerta de falha de handshake", fatos(CURLE_SSL_CONNECT_ERROR, TFaseTransporte::ftTLS, 40),
       "OpenSSL: certificate required", TCamadaFalha::cfHandshakeTLS, false},
      {"resposta http 403", fatos(CURLE_OK, TFaseTransporte::ftConcluida, -1, 403),
       "Forbidden (403) - 'https://127.0.0.1/ws' ssl", TCamadaFalha::cfHTTP, false},
      {"servidor recusado no modo estrito", recusadoEstrito,
       "Servidor não comprovou sua identidade: emissor desconhecido", TCamadaFalha::cfServidorTLS, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Built as a transport failure, with the codes copied from the fields and the message carrying
    // the preamble, as a real call reports it.
    TFatosFalha f{true, c.fatos.CodigoCurl, c.fatos.CodigoHTTP, std::string(kPrefixo) + c.mensagem};
    // Attaching the transport facts is what makes the diagnosis read the fields instead of the
    // message.
    f.Transporte = std::make_shared<const TFatosTransporte>(c.fatos);
    const TDiagnostico d = DiagnosticarExcecao(f);
    EXPECT_EQ(d.Camada, c.camada) << NomeCamada(d.Camada);
    EXPECT_EQ(d.CertificadoRecusado, c.recusado);
    // The preamble is dropped here too.
    EXPECT_EQ(d.Texto.find("Inativo ou Inoperante"), std::string::npos) << d.Texto;
  }
}

// DiagnosticarResposta takes the cStat, the reason, the reply XML and, optionally, the HTTP code.
TEST(Diagnostico, CamadaDaResposta) {
  // With cStat 107 there is no failure, even though the reply is empty.
  EXPECT_FALSE(DiagnosticarResposta(107, "Serviço em Operação", "").Falhou());

  // Any other cStat the caller did read is a service failure, worded with the code and reason.
  const TDiagnostico servico = DiagnosticarResposta(108, "Serviço Paralisado Momentaneamente", "");
  EXPECT_EQ(servico.Camada, TCamadaFalha::cfServico);
  EXPECT_EQ(servico.Texto, "Serviço da SEFAZ: cStat 108 - Serviço Paralisado Momentaneamente");

  // A SOAP 1.2 fault, whose reason sits in Reason/Text.
  const char* fault12 =
      "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
      "<soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
      "<soap:Reason><soap:Text xml:lang=\"pt\">Erro interno do servidor</soap:Text></soap:Reason>"
      "</soap:Fault></soap:Body></soap:Envelope>";
  // With cStat 0 the layer comes from the reply. Here the fault's reason is given first, then the
  // HTTP code in parentheses.
  const TDiagnostico soap = DiagnosticarResposta(0, "", fault12, 500);
  EXPECT_EQ(soap.Camada, TCamadaFalha::cfSOAP);
  EXPECT_EQ(soap.Texto, "Resposta SOAP: SOAP Fault: Erro interno do servidor (HTTP 500)");

  // A SOAP 1.1 fault is read from faultstring.
  EXPECT_EQ(MotivoFalhaSoap("<Envelope><Body><Fault><faultcode>Server</faultcode><faultstring>Falhou"
                            "</faultstring></Fault></Body></Envelope>"),
            "Falhou");
  // A well-formed reply without the status document.
  EXPECT_EQ(DiagnosticarResposta(0, "", "<x>lixo</x>").Texto,
            "Resposta SOAP: resposta sem o documento de status");
  // An empty reply has its own wording.
  EXPECT_EQ(DiagnosticarResposta(0, "", "").Texto, "Resposta SOAP: resposta vazia");
  // A cStat the reader refused is said as it came, blanks included, beside the server's reason.
  const TDiagnostico cStat =
      DiagnosticarResposta(0, "", "<retConsStatServ><cStat> 1O7</cStat></retConsStatServ>");
  // A refused cStat is a SOAP-layer failure, not a service failure.
  EXPECT_EQ(cStat.Camada, TCamadaFalha::cfSOAP);
  // The value is quoted as it came, so the leading blank and the letter O stay visible.
  EXPECT_EQ(cStat.Texto, "Resposta SOAP: cStat inválido na resposta: ' 1O7'");
  // A negative cStat is refused as well; the reason follows in parentheses, decoded.
  EXPECT_EQ(
      DiagnosticarResposta(0, "Serviço em Operação",
                           "<retConsStatServ><cStat>-107</cStat><xMotivo>Servi&#231;o em Opera&#xE7;&#xE3;o"
                           "</xMotivo></retConsStatServ>")
          .Texto,
      "Resposta SOAP: cStat inválido na resposta: '-107' (xMotivo: Serviço em Operação)");
  // A status document without cStat is still worded with its reason.
  EXPECT_EQ(
      DiagnosticarResposta(0, "Rejeição", "<retConsStatServ><xMotivo>Rejeição</xMotivo></retConsStatServ>")
          .Texto,
      "Resposta SOAP: resposta sem cStat (xMotivo: Rejeição)");
}

// A server's text cut out of a reply by hand is shown as a parser reads it: every reference decoded,
// once; what is no reference stays as written.
TEST(Diagnostico, TextoDaFalhaComReferencias) {
  // texto is the raw fault text and visto is what MotivoFalhaSoap must return.
  struct TCaso {
    const char* nome;
    const char* texto;  // of the fault, as written in the reply
    const char* visto;
  };
  // "&amp;lt;" gives "&lt;" because decoding runs once. The last row keeps each malformed
  // reference as written: a bare ampersand, an unknown name, bad hex digits, zero, a surrogate
  // code point and a number too long to fit.
  const TCaso casos[] = {
      {"seta do .NET", "Server was unable to process request. ---&gt; Falha simulada",
       "Server was unable to process request. ---> Falha simulada"},
      {"as cinco", "&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;", "<a> & \"b\" 'c'"},
      {"numéricas", "Opera&#231;&#xE3;o", "Operação"},
      {"uma vez só", "&amp;lt;", "&lt;"},
      {"malformadas ficam", "a & b &x; &#xZZ; &#0; &#xD800; &#12345678901;",
       "a & b &x; &#xZZ; &#0; &#xD800; &#12345678901;"},
  };
  for (const TCaso& c : casos) {
    // Each text is wrapped in a SOAP 1.1 fault.
    const std::string fault = std::string("<Envelope><Body><Fault><faultstring>") + c.texto +
                              "</faultstring></Fault></Body></Envelope>";
    // The case name tells which row failed.
    EXPECT_EQ(MotivoFalhaSoap(fault), c.visto) << c.nome;
  }
}

}  // namespace
}  // namespace quorel
