/*
 * Implements the base call object. Executar runs the virtual steps in a fixed order, and by
 * default the steps a service must supply raise an error through the owner's GerarException.
 * Saving goes through GuardarLog, so a file that cannot be written only sets AvisoGravacao.
 * Transmission goes to the owner's SSL facade inside a retry loop steered by the owner's
 * transmit-error event. The files of one call share a prefix fixed by the first file written.
 */
#include "dfe/TDFeWebService.h"

#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltDFe.h"
#include "security/NomeClasse.h"
#include "xml/DataHora.h"
#include "xml/Excecoes.h"
#include "xml/Fuso.h"
#include "xml/TGeradorOpcoes.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"
#include "xml/TimeZoneConf.h"

namespace quorel {

namespace {

// The soap12 prefix declared here matches the default FPSoapVersion set in the constructor.
constexpr const char* kAtributosEnvelope =
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";

}  // namespace

TDFeWebService::TDFeWebService(TZeltDFe& AOwner)
    : FPSoapVersion("soap12"),
      FPSoapEnvelopeAtributtes(kAtributosEnvelope),
      FPHeaderElement("nfeCabecMsg"),
      FPBodyElement("nfeDadosMsg"),
      FPConfiguracoes(AOwner.Configuracoes()),
      FPDFeOwner(AOwner) {
  // Only this level's Clear can run here; each concrete class clears itself at the end of its
  // own constructor.
  TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

// Runs at the start of every Executar through InicializarServico, so the file prefix, the saved
// flag and AvisoGravacao describe only the current call. URL, service and file names are left to
// the steps that set them.
void TDFeWebService::Clear() {
  FPrefixoArquivos.clear();
  FRespostaSalva = false;
  FAvisoGravacao.clear();
  FPDadosMsg.clear();
  FPRetornoWS.clear();
  FPRetWS.clear();
  FPMsg.clear();
}

std::string TDFeWebService::NomeDaClasse() const {
  return NomeClasseDe(*this);
}

bool TDFeWebService::Executar() {
  FazerLog("Inicio " + NomeDaClasse(), false);
  InicializarServico();  // a failure here leaves at once, without FinalizarServico

  bool resultado = false;
  // The inner catch covers transmission and reply handling, so the server's reply is saved before
  // the error is raised. The outer catch runs FinalizarServico on any exception, including one
  // thrown by GerarException, and rethrows it.
  try {
    DefinirDadosMsg();
    DefinirEnvelopeSoap();
    GuardarLog(&TDFeWebService::SalvarEnvio);
    try {
      EnviarDados();
      resultado = TratarResposta();
      // The base GerarMsgLog returns empty and FazerLog ignores empty messages, so nothing is
      // logged here unless a subclass builds a message.
      FazerLog(GerarMsgLog(), true);
      GuardarLog(&TDFeWebService::SalvarResposta);
    } catch (const std::exception& E) {
      resultado = false;
      SalvarRespostaRecusada();
      GerarException(GerarMsgErro(E), &E);  // returns only when the log handler took the error
    }
  } catch (...) {
    FinalizarServico();
    throw;
  }
  FinalizarServico();
  return resultado;
}

void TDFeWebService::FazerLog(const std::string& Msg, bool Exibir) {
  if (Msg.empty()) return;
  bool tratado = false;
  FPDFeOwner.FazerLog(Msg, tratado);
  // Shown only when the owner's log handler left tratado false, the caller asked for it,
  // Visualizar is on and a callback is set.
  if (!tratado && Exibir && FPConfiguracoes.WebServices().Visualizar() && FOnExibirMensagem)
    FOnExibirMensagem(Msg);
}

void TDFeWebService::GerarException(const std::string& Msg, const std::exception* E) {
  FPDFeOwner.GerarException(Msg, E);
}

void TDFeWebService::InicializarServico() {
  Clear();

  DefinirURL();
  if (FPURL.empty()) GerarException("URL não definida para: " + NomeDaClasse());

  DefinirServicoEAction();
  if (FPServico.empty()) GerarException("Servico não definido para: " + NomeDaClasse());
  if (FPSoapAction.empty()) GerarException("SoapAction não definido para: " + NomeDaClasse());

  // "*" passes the emptiness check above and is then cleared, so a subclass can ask for an empty
  // SoapAction on purpose.
  if (FPSoapAction == "*") FPSoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction() {
  FPServico.clear();
  FPSoapAction.clear();
  // The base versions of the required steps only clear their output and raise; each service
  // overrides them.
  GerarException("DefinirServicoEAction não implementado para: " + NomeDaClasse());
}

void TDFeWebService::DefinirURL() {
  GerarException("DefinirURL não implementado para: " + NomeDaClasse());
}

void TDFeWebService::DefinirDadosMsg() {
  FPDadosMsg.clear();
  GerarException("DefinirDadosMsg não implementado para: " + NomeDaClasse());
}

void TDFeWebService::DefinirEnvelopeSoap() {
  const std::string& P = FPSoapVersion;
  // With the defaults: <soap12:Envelope ...><soap12:Header><nfeCabecMsg
  // xmlns="Servico">header</nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsg
  // xmlns="Servico">data</nfeDadosMsg></soap12:Body></soap12:Envelope>. An empty FPHeaderElement
  // drops the whole Header.
  std::string env = "<" + P + ":Envelope " + FPSoapEnvelopeAtributtes + ">";
  if (!FPHeaderElement.empty()) {
    env += "<" + P + ":Header>";
    env += "<" + FPHeaderElement + " xmlns=\"" + FPServico + "\">";
    env += GerarCabecalhoSoap();
    env += "</" + FPHeaderElement + "></" + P + ":Header>";
  }
  env += "<" + P + ":Body>";
  env += "<" + FPBodyElement + " xmlns=\"" + FPServico + "\">";
  env += FPDadosMsg;
  env += "</" + FPBodyElement + "></" + P + ":Body>";
  env += "</" + P + ":Envelope>";
  FPEnvelopeSoap = std::move(env);
}

void TDFeWebService::SalvarArquivo(const std::string& sufixo, const std::string& conteudo, bool xml) {
  // The owner tries names by attempt number: prefixo(1) is the bare base and prefixo(3) is base_3.
  // Only a positive result, the number used, fixes the prefix, so a reply written after a request
  // named base_2 also gets base_2.
  const std::string base = FPrefixoArquivos.empty() ? GerarPrefixoArquivo() : FPrefixoArquivos;
  const auto prefixo = [&](int n) { return n == 1 ? base : base + "_" + std::to_string(n); };
  const int n = FPDFeOwner.GravarNovo([&](int i) { return prefixo(i) + sufixo; }, conteudo, xml);
  if (n > 0 && FPrefixoArquivos.empty()) FPrefixoArquivos = prefixo(n);
}

void TDFeWebService::Salvar(const std::string& parte, const std::string& documento,
                            const std::string& envelope, bool documentoRecebido) {
  // Example: a reply with no status document whose bytes are not XML, with parte "ret", is written
  // as "-ret.txt" and "-ret-soap.txt", both as plain text.
  const bool xml = !documentoRecebido || PareceXml(envelope);
  if (FPConfiguracoes.Geral().Salvar()) {
    if (documentoRecebido)
      SalvarArquivo("-" + parte + (xml ? ".xml" : ".txt"), envelope, false);
    else
      SalvarArquivo("-" + parte + ".xml", documento, true);
  }
  if (FPConfiguracoes.WebServices().Salvar())
    SalvarArquivo("-" + parte + (xml ? "-soap.xml" : "-soap.txt"), envelope, xml);
}

void TDFeWebService::SalvarEnvio() {
  if (FPArqEnv.empty()) return;
  Salvar(FPArqEnv, FPDadosMsg, FPEnvelopeSoap, false);
}

void TDFeWebService::SalvarResposta() {
  // Set before the empty-name check, so even without a reply file name SalvarRespostaRecusada will
  // not try again after a later failure.
  FRespostaSalva = true;
  if (FPArqResp.empty()) return;
  // Without a status document the user still sees what the server said.
  Salvar(FPArqResp, FPRetWS, FPRetornoWS, FPRetWS.empty());
}

void TDFeWebService::SalvarRespostaRecusada() {
  // What a server said, even when the exchange failed on it (an HTTP error page, a reply of the wrong
  // type), is kept for the user; a failure to save it must not hide the failure of the call.
  if (FPRetornoWS.empty() || FRespostaSalva) return;
  GuardarLog(&TDFeWebService::SalvarResposta);
}

void TDFeWebService::GuardarLog(void (TDFeWebService::*Passo)()) {
  try {
    (this->*Passo)();
  } catch (const std::exception& e) {
    // Only the first failure of the call is kept.
    if (FAvisoGravacao.empty()) FAvisoGravacao = e.what();
  }
}

void TDFeWebService::EnviarDados() {
  // Emptied before sending, so after a failure the replies hold only what this transmission
  // received.
  FPRetWS.clear();
  FPRetornoWS.clear();
  // Signed envelopes go out byte for byte as signed.
  if (!XmlTemAssinatura(FPEnvelopeSoap)) FPEnvelopeSoap = GarantirXmlUTF8(FPEnvelopeSoap);
  TransmitirComRetentativas();
}

void TDFeWebService::TransmitirComRetentativas() {
  TDFeSSL& ssl = FPDFeOwner.SSL();
  const TCertificadosConf& certificados = FPConfiguracoes.Certificados();

  bool retentar = true;
  while (retentar) {
    retentar = false;
    bool tratado = false;

    // Refused before any traffic, and not offered to the transmit-error event.
    if (!certificados.NumeroSerie().empty() && certificados.VerificarValidade()) {
      const TDataHora vencimento = ssl.CertDataVenc();
      if (TDataHora::Agora() > vencimento)
        throw EZeltDFeException("Data de Validade do Certificado já expirou: " + DataBR(vencimento));
    }

    try {
      FPRetornoWS = ssl.Enviar(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType);
    } catch (const std::exception&) {
      FPRetornoWS = ssl.RespostaRecebida();  // an error page the transport refused
      // The event may set retentar to send again, or set tratado to end the loop without an
      // exception, leaving the error page in FPRetornoWS. With neither set, the transport's
      // exception is rethrown.
      if (const TZeltDFeOnTransmitError& evento = FPDFeOwner.OnTransmitError())
        evento(ssl.HTTPResultCode(), ssl.InternalErrorCode(), FPURL, FPEnvelopeSoap, FPSoapAction, retentar,
               tratado);
      if (!retentar && !tratado) throw;
    }
  }
}

bool TDFeWebService::TratarResposta() {
  GerarException("TratarResposta não implementado para: " + NomeDaClasse());
  return false;
}

void TDFeWebService::FinalizarServico() {}

std::string TDFeWebService::GerarPrefixoServico() {
  return FPDFeOwner.GetNameSpaceURI() + "/wsdl/";
}

void TDFeWebService::AssinarXML(const std::string& ConteudoXML, const std::string& docElement,
                                const std::string& infElement, const std::string& MsgErro,
                                const std::string& SignatureNode, const std::string& SelectionNamespaces,
                                const std::string& IdSignature) {
  try {
    FPDadosMsg = FPDFeOwner.SSL().Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                          SelectionNamespaces, IdSignature);
  } catch (const std::exception& E) {
    // The signed document replaces the data message. On failure the message is MsgErro followed by
    // a CRLF and the cause, or the cause alone when MsgErro is empty.
    std::string texto = MsgErro;
    if (!texto.empty()) texto += "\r\n";
    GerarException(texto + E.what());
  }
}

std::string TDFeWebService::GerarMsgLog() {
  return {};
}

std::string TDFeWebService::GerarMsgErro(const std::exception&) {
  return {};
}

std::string TDFeWebService::GerarCabecalhoSoap() {
  // Kept in a variable so the version is generated before the UF; inside one + expression, the
  // order of the two calls would be unspecified.
  std::string versao = GerarVersaoDadosSoap();
  return GerarUFSoap() + versao;
}

std::string TDFeWebService::GerarVersaoDadosSoap() {
  GerarException("GerarVersaoDadosSoap não implementado para: " + NomeDaClasse());
  return {};
}

std::string TDFeWebService::GerarUFSoap() {
  return "<cUF>" + std::to_string(FPConfiguracoes.WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::GerarPrefixoArquivo() {
  const TDataHora t = TDataHora::Agora();
  // Fourteen digits, from year to second. Two calls in the same second get the same base and are
  // told apart by the numbered suffix that SalvarArquivo adds.
  return NumeroComZeros(t.Ano(), 4) + NumeroComZeros(t.Mes(), 2) + NumeroComZeros(t.Dia(), 2) +
         NumeroComZeros(t.Hora(), 2) + NumeroComZeros(t.Minuto(), 2) + NumeroComZeros(t.Segundo(), 2);
}

void TDFeWebService::ConfigurarOpcoesGerador(TGeradorOpcoes& Opcoes) {
  const TGeralConf& geral = FPConfiguracoes.Geral();
  Opcoes.SetFormatoAlerta(geral.FormatoAlerta());
  Opcoes.SetRetirarAcentos(geral.RetirarAcentos());
  Opcoes.SetRetirarEspacos(geral.RetirarEspacos());
  Opcoes.SetIdentarXML(geral.IdentarXML());
  DefinirTimeZoneConfGlobal(FPConfiguracoes.WebServices().TimeZoneConf());
}

}  // namespace quorel
