/*
 * Turns a failed call's diagnosis into a short Portuguese cause, using ordered tables searched
 * first-match-wins. CausaDaFalha sends local failures, and diagnoses that show no failure, to
 * CausaLocal. Otherwise it tries, in order: a refused client certificate, the server certificate's
 * own check, libcurl's code paired with the layer, a few HTTP signs in the text, and finally a
 * generic phrase per layer. CausaLocal matches the message against known substrings (the program's
 * own messages, then errno words, then SQLite's) before falling back to the message's last line.
 */
#include "app/TextoFalha.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <cstring>

#include "app/Aparencia.h"
#include "security/InteracaoCertificado.h"
#include "security/TDFeCapicom.h"

namespace quorel::app {

namespace {

// The system's own words for an error number (the words the exception carries), and ours.
struct TErroSistema {
  int Numero;
  const char* Texto;
};
// Each number is matched by substring against strerror of it, so the words compared are whatever
// the C library yields for its current locale; the first hit in this order wins.
constexpr TErroSistema kErrosSistema[] = {
    {EROFS, "pasta somente leitura"},       {ENOSPC, "disco cheio"},
    {EDQUOT, "cota de disco esgotada"},     {EACCES, "permissão negada"},
    {EPERM, "operação não permitida"},      {ENOTDIR, "um arquivo ocupa o lugar da pasta"},
    {EISDIR, "uma pasta ocupa o lugar do arquivo"}, {EEXIST, "o caminho já existe"},
    {ENOENT, "arquivo ou pasta não encontrado"}, {EIO, "erro de leitura ou gravação no disco"},
};

// SQLite's words for the same troubles of the history file.
struct TTextoConhecido {
  const char* Trecho;
  const char* Texto;
};
constexpr TTextoConhecido kTextosConhecidos[] = {
    {"database or disk is full", "disco cheio"},
    {"readonly database", "arquivo somente leitura"},
    {"file is not a database", "arquivo danificado"},
    {"database disk image is malformed", "arquivo danificado"},
    {"database is locked", "arquivo em uso por outro programa"},
    {"unable to open database file", "arquivo inacessível"},
    {"disk I/O error", "erro de leitura ou gravação no disco"},
};

// The server certificate's check (OpenSSL's X509_V_ codes).
struct TVerificacaoServidor {
  long Codigo;
  const char* Texto;
};
// Looked up by exact equality with CodigoVerificacao; three issuer codes share one text, and a
// code not listed falls through to the weaknesses or to the generic cfServidorTLS phrase.
constexpr TVerificacaoServidor kVerificacoes[] = {
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, "certificado do servidor emitido por autoridade desconhecida"},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
     "certificado do servidor emitido por autoridade desconhecida"},
    {X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, "certificado do servidor emitido por autoridade desconhecida"},
    {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "certificado do servidor autoassinado"},
    {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, "certificado do servidor autoassinado"},
    {X509_V_ERR_CERT_HAS_EXPIRED, "certificado do servidor vencido"},
    {X509_V_ERR_CERT_NOT_YET_VALID, "certificado do servidor ainda não válido"},
    {X509_V_ERR_HOSTNAME_MISMATCH, "certificado do servidor emitido para outro nome"},
    {X509_V_ERR_CERT_REVOKED, "certificado do servidor revogado"},
};

// libcurl's result codes, by the layer when one code serves several.
struct TCodigoCurl {
  int Codigo;
  TCamadaFalha Camada;  // cfNenhuma: any
  const char* Texto;
};
// Row order matters, because the first row whose code matches and whose layer is cfNenhuma or
// equal to the diagnosis's wins, so layer-specific rows precede the cfNenhuma row of the same
// code. A timeout in the cfHTTP layer matches none of the four specific rows and gets "tempo
// esgotado aguardando a resposta do servidor".
constexpr TCodigoCurl kCodigos[] = {
    {CURLE_OPERATION_TIMEDOUT, TCamadaFalha::cfResolucaoNome, "tempo esgotado ao resolver o nome do servidor"},
    {CURLE_OPERATION_TIMEDOUT, TCamadaFalha::cfConexaoTCP, "tempo esgotado ao conectar ao servidor"},
    {CURLE_OPERATION_TIMEDOUT, TCamadaFalha::cfProxy, "tempo esgotado no proxy"},
    {CURLE_OPERATION_TIMEDOUT, TCamadaFalha::cfHandshakeTLS, "tempo esgotado na negociação TLS"},
    {CURLE_OPERATION_TIMEDOUT, TCamadaFalha::cfNenhuma, "tempo esgotado aguardando a resposta do servidor"},
    {CURLE_COULDNT_RESOLVE_HOST, TCamadaFalha::cfNenhuma, "nome do servidor não encontrado"},
    {CURLE_COULDNT_RESOLVE_PROXY, TCamadaFalha::cfNenhuma, "nome do proxy não encontrado"},
    {CURLE_COULDNT_CONNECT, TCamadaFalha::cfProxy, "o proxy recusou a conexão"},
    {CURLE_COULDNT_CONNECT, TCamadaFalha::cfNenhuma, "o servidor recusou a conexão ou está inacessível"},
    {CURLE_PROXY, TCamadaFalha::cfNenhuma, "o proxy recusou o pedido"},
    {CURLE_SSL_CONNECT_ERROR, TCamadaFalha::cfNenhuma, "falha na negociação TLS"},
    {CURLE_SEND_ERROR, TCamadaFalha::cfHandshakeTLS, "falha na negociação TLS"},
    {CURLE_RECV_ERROR, TCamadaFalha::cfHandshakeTLS, "falha na negociação TLS"},
    {CURLE_SEND_ERROR, TCamadaFalha::cfNenhuma, "conexão interrompida ao enviar o pedido"},
    {CURLE_RECV_ERROR, TCamadaFalha::cfNenhuma, "conexão interrompida pelo servidor"},
    {CURLE_GOT_NOTHING, TCamadaFalha::cfNenhuma, "o servidor fechou a conexão sem responder"},
    {CURLE_PARTIAL_FILE, TCamadaFalha::cfNenhuma, "resposta do servidor incompleta"},
};

// Without a more precise fact: the layer.
QString CausaDaCamada(TCamadaFalha c) {
  switch (c) {
    case TCamadaFalha::cfResolucaoNome:
      return QStringLiteral("nome do servidor não encontrado");
    case TCamadaFalha::cfConexaoTCP:
      return QStringLiteral("sem conexão com o servidor");
    case TCamadaFalha::cfProxy:
      return QStringLiteral("falha no proxy");
    case TCamadaFalha::cfHandshakeTLS:
      return QStringLiteral("falha na negociação TLS");
    case TCamadaFalha::cfHTTP:
      return QStringLiteral("falha na troca HTTP com o servidor");
    case TCamadaFalha::cfSOAP:
      return QStringLiteral("resposta SOAP inválida");
    case TCamadaFalha::cfServico:
      return QStringLiteral("o serviço respondeu com falha");
    case TCamadaFalha::cfServidorTLS:
      return QStringLiteral("o servidor não comprovou sua identidade");
    case TCamadaFalha::cfNenhuma:
    case TCamadaFalha::cfLocal:
      break;
  }
  return {};
}

bool Contem(const std::string& texto, const char* trecho) {
  return texto.find(trecho) != std::string::npos;
}

}  // namespace

QString CausaLocal(const std::string& Texto) {
  // Checked first, so these two outrank any system or SQLite wording found in the same text.
  if (Contem(Texto, kMsgSenhaNaoInformada)) return QStringLiteral("senha do certificado não informada");
  if (Contem(Texto, kMsgCertificadoNaoEncontrado)) return QStringLiteral("certificado digital não encontrado");
  for (const TErroSistema& e : kErrosSistema)
    if (Contem(Texto, std::strerror(e.Numero))) return QString::fromUtf8(e.Texto);
  for (const TTextoConhecido& t : kTextosConhecidos)
    if (Contem(Texto, t.Trecho)) return QString::fromUtf8(t.Texto);
  // The framework's own messages are Portuguese already: their last line is the detail.
  QString detalhe = TextoSeguro(Texto, 400).trimmed();
  // lastIndexOf gives -1 when there is no newline, so mid(0) keeps the whole text. For "Falha ao
  // abrir\nPasta inexistente." the result is "pasta inexistente", once the period is chopped and
  // the first letter lowered.
  detalhe = detalhe.mid(detalhe.lastIndexOf(QLatin1Char('\n')) + 1).trimmed();
  if (detalhe.endsWith(QLatin1Char('.'))) detalhe.chop(1);
  if (!detalhe.isEmpty()) detalhe[0] = detalhe[0].toLower();
  return detalhe;
}

QString CausaDaFalha(const TDiagnostico& d, const TConfiancaServidor& s, const std::string& Texto) {
  // Local failures and diagnoses without a failure are both named from the message text alone.
  if (d.Camada == TCamadaFalha::cfLocal || !d.Falhou()) return CausaLocal(Texto);
  // A refused client certificate outranks the layer and libcurl's code.
  if (d.CertificadoRecusado) return QStringLiteral("o servidor recusou o certificado digital");
  // Entered by layer, or when libcurl reports a failed peer verification and the program's own
  // evaluation ran and did not verify. If that evaluation never ran, the libcurl table below
  // answers instead.
  if (d.Camada == TCamadaFalha::cfServidorTLS ||
      (d.CodigoInterno == CURLE_PEER_FAILED_VERIFICATION && s.Avaliado && !s.Verificado)) {
    for (const TVerificacaoServidor& v : kVerificacoes)
      if (v.Codigo == s.CodigoVerificacao) return QString::fromUtf8(v.Texto);
    // Only the first recorded weakness is shown, passed through TextoSeguro with a bound of 80.
    if (!s.Fraquezas.empty())
      return QStringLiteral("conexão fraca com o servidor: ") + TextoSeguro(s.Fraquezas.front(), 80);
    return CausaDaCamada(TCamadaFalha::cfServidorTLS);
  }
  for (const TCodigoCurl& c : kCodigos)
    if (c.Codigo == d.CodigoInterno && (c.Camada == TCamadaFalha::cfNenhuma || c.Camada == d.Camada))
      return QString::fromUtf8(c.Texto);
  // The content-type checks come before the status, so an HTML page served with a 404 reads as a
  // page rather than as "HTTP 404". A status of 300 or more without those signs gives, for
  // example, "o servidor respondeu HTTP 503".
  if (d.Camada == TCamadaFalha::cfHTTP) {
    if (Contem(Texto, "text/html") || Contem(Texto, "text/plain"))
      return QStringLiteral("o servidor respondeu uma página em vez do serviço");
    if (Contem(Texto, "maior que o limite")) return QStringLiteral("resposta do servidor grande demais");
    if (d.CodigoHTTP >= 300) return QStringLiteral("o servidor respondeu HTTP %1").arg(d.CodigoHTTP);
  }
  // A failed diagnosis in layer cfNenhuma with no table hit ends here with an empty cause.
  return CausaDaCamada(d.Camada);
}

}  // namespace quorel::app
