#pragma once
// One call to one SEFAZ web service. Executar fixes the order of the steps (prepare, build the
// data message, wrap it in a SOAP 1.2 envelope, save the request, transmit through the facade,
// read the reply, log, save the reply, clean up) and the error policy around them; the family and
// service subclasses fill in the steps.
//
// A call object belongs to one component and runs on the caller's thread; one object must not run
// two calls at once, but call objects of different components may run on different threads.

#include <exception>
#include <functional>
#include <string>

namespace quorel {

class TConfiguracoes;
class TGeradorOpcoes;
class TZeltDFe;

// Shows a message to the user and returns when the user has seen it (a window's modal message
// box). The library sets none.
using TDFeExibirMensagem = std::function<void(const std::string& Msg)>;

class TDFeWebService {
 public:
  explicit TDFeWebService(TZeltDFe& AOwner);
  virtual ~TDFeWebService();
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  // Empties the data message, the replies and Msg.
  virtual void Clear();
  // Runs one call; the result is what TratarResposta said about the reply.
  virtual bool Executar();

  const std::string& SoapVersion() const { return FPSoapVersion; }
  const std::string& SoapEnvelopeAtributtes() const { return FPSoapEnvelopeAtributtes; }
  const std::string& HeaderElement() const { return FPHeaderElement; }
  const std::string& BodyElement() const { return FPBodyElement; }
  const std::string& Servico() const { return FPServico; }
  const std::string& SoapAction() const { return FPSoapAction; }
  const std::string& MimeType() const { return FPMimeType; }
  const std::string& URL() const { return FPURL; }
  const std::string& VersaoServico() const { return FPVersaoServico; }
  const std::string& CabMsg() const { return FPCabMsg; }
  const std::string& DadosMsg() const { return FPDadosMsg; }
  const std::string& EnvelopeSoap() const { return FPEnvelopeSoap; }
  const std::string& RetornoWS() const { return FPRetornoWS; }
  const std::string& RetWS() const { return FPRetWS; }
  const std::string& Msg() const { return FPMsg; }
  const std::string& ArqEnv() const { return FPArqEnv; }
  const std::string& ArqResp() const { return FPArqResp; }
  // Why the request or reply files of the last call could not be kept (a full disk, a folder that
  // became read-only); empty when they were. A log that cannot be kept never stands for the call's
  // result: the call goes on and its result stands.
  const std::string& AvisoGravacao() const { return FAvisoGravacao; }

  // Called by FazerLog for a message to be shown when no log handler took it and
  // WebServices.Visualizar is on.
  const TDFeExibirMensagem& OnExibirMensagem() const { return FOnExibirMensagem; }
  void SetOnExibirMensagem(TDFeExibirMensagem v) { FOnExibirMensagem = std::move(v); }

 protected:
  // --- the steps, in slot order ---
  virtual void FazerLog(const std::string& Msg, bool Exibir);
  virtual void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  virtual void InicializarServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void DefinirEnvelopeSoap();
  virtual void SalvarEnvio();
  virtual void EnviarDados();
  virtual bool TratarResposta();
  virtual void SalvarResposta();
  virtual void FinalizarServico();
  virtual std::string GerarPrefixoServico();
  virtual void AssinarXML(const std::string& ConteudoXML, const std::string& docElement,
                          const std::string& infElement, const std::string& MsgErro,
                          const std::string& SignatureNode = {}, const std::string& SelectionNamespaces = {},
                          const std::string& IdSignature = {});
  virtual std::string GerarMsgLog();
  virtual std::string GerarMsgErro(const std::exception& E);
  virtual std::string GerarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string GerarUFSoap();
  virtual std::string GerarPrefixoArquivo();

  // Copies the owner's writer settings into Opcoes and makes the owner's time-zone setting the
  // process-wide one; for services that write dated documents.
  void ConfigurarOpcoesGerador(TGeradorOpcoes& Opcoes);

  // The run-time class name, as the messages show it.
  std::string NomeDaClasse() const;

  std::string FPSoapVersion;
  std::string FPSoapEnvelopeAtributtes;
  std::string FPHeaderElement;
  std::string FPBodyElement;
  std::string FPCabMsg;
  std::string FPDadosMsg;
  std::string FPEnvelopeSoap;
  std::string FPRetornoWS;
  std::string FPRetWS;
  std::string FPMsg;
  std::string FPURL;
  std::string FPVersaoServico;
  TConfiguracoes& FPConfiguracoes;
  TZeltDFe& FPDFeOwner;
  std::string FPArqEnv;
  std::string FPArqResp;
  std::string FPServico;
  std::string FPSoapAction;
  std::string FPMimeType;

 private:
  // After a failed exchange: the reply body received, if any, saved as SalvarResposta saves it.
  void SalvarRespostaRecusada();
  // Runs a saving step; its failure is kept in AvisoGravacao instead of ending the call.
  void GuardarLog(void (TDFeWebService::*Passo)());
  // The retry loop around the facade's Enviar.
  void TransmitirComRetentativas();
  // The files of the request or the reply, named prefixo-parte.xml and prefixo-parte-soap.xml. A reply
  // without a status document keeps the bytes received instead: as .xml when they are XML, else .txt.
  void Salvar(const std::string& parte, const std::string& documento, const std::string& envelope,
              bool documentoRecebido);
  // One file under this call's prefix. The first file of a call fixes the prefix: the designed time
  // stamp, or the stamp with "_2", "_3"... when another call took it, so that request and reply stay
  // paired and no call replaces another's files.
  void SalvarArquivo(const std::string& sufixo, const std::string& conteudo, bool xml);

  TDFeExibirMensagem FOnExibirMensagem;
  std::string FPrefixoArquivos;  // empty until the call's first file is saved
  std::string FAvisoGravacao;
  bool FRespostaSalva = false;  // SalvarResposta ran (or was tried) for this call
};

}  // namespace quorel
