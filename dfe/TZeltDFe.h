#pragma once
// The fiscal-document component base: owns the configuration tree, the certificate and transport
// facade and the service parameter table, and offers the calls of a family the shared services:
// log hook, the one error path, saving of XML files and the transmit-error hook.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "security/TDFeSSL.h"
#include "xml/Codigos.h"
#include "xml/TMemIni.h"

namespace quorel {

class TConfiguracoes;
class TZeltDFe;

// The national fiscal-document namespace; each family adds "/nfe", "/cte" or "/mdfe".
inline constexpr std::string_view kNameSpaceBaseDFe = "http://www.portalfiscal.inf.br";

// Where a service's URL was found in the address table: the section (after "Usar") and the key that
// held it; empty when none did. The status call of a family reads the keys beside it there
// (dfe/ProtocoloStatus.h).
struct TChaveServico {
  std::string Secao;
  std::string Chave;
};

// One log line; the handler sets Tratado when it has dealt with it.
using TZeltGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
// A failed transmission; Retentar sends again, Tratado drops the failure.
using TZeltDFeOnTransmitError = std::function<void(
    int HttpError, int InternalError, const std::string& URL, const std::string& DadosEnviados,
    const std::string& SoapAction, bool& Retentar, bool& Tratado)>;
using TZeltNotifyEvent = std::function<void(TZeltDFe& Sender)>;

class TZeltDFe {
 public:
  TZeltDFe();
  virtual ~TZeltDFe();
  TZeltDFe(const TZeltDFe&) = delete;
  TZeltDFe& operator=(const TZeltDFe&) = delete;

  TConfiguracoes& Configuracoes() const { return *FPConfiguracoes; }
  TDFeSSL& SSL() const { return *FSSL; }
  std::string About() const { return LerAbout(); }

  // Design mode: the program-folder defaults of the file settings are not filled in while it is on.
  bool Projetando() const { return FProjetando; }
  void SetProjetando(bool v) { FProjetando = v; }

  // --- events ---
  const TZeltGravarLog& OnGerarLog() const { return FOnGerarLog; }
  void SetOnGerarLog(TZeltGravarLog v) { FOnGerarLog = std::move(v); }
  const TZeltDFeOnTransmitError& OnTransmitError() const { return FOnTransmitError; }
  void SetOnTransmitError(TZeltDFeOnTransmitError v) { FOnTransmitError = std::move(v); }
  const TZeltNotifyEvent& OnStatusChange() const { return FOnStatusChange; }
  void SetOnStatusChange(TZeltNotifyEvent v) { FOnStatusChange = std::move(v); }
  const TDFeSSLAntesDeAssinar& OnAntesDeAssinar() const { return FSSL->AntesDeAssinar(); }
  void SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar v) { FSSL->SetAntesDeAssinar(std::move(v)); }

  // Model name used in the service address table ("NFe", "NFCe", "CTe", "CTeOS", "MDFe").
  virtual std::string GetNomeModeloDFe() const;
  virtual std::string GetNameSpaceURI() const;

  // Offers a non-empty message to OnGerarLog; Tratado tells whether the handler dealt with it.
  void FazerLog(const std::string& Msg, bool& Tratado);
  // Logs "ERRO: " + the text and raises EZeltDFeException with it, unless the log handler
  // marked it handled; then it returns and the caller carries on.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  // Saves an XML text with the UTF-8 declaration in front. The file is replaced whole or not at all.
  // False only when a failure was absorbed by the log handler.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = {},
              bool ConteudoEhUTF8 = true);
  // Saves one log file of a call in the save folder without ever replacing a file, even one made at
  // the same moment by another thread or process: Nome(n) names the n-th try (n = 1, 2, ...).
  // Returns the n whose name was free; 0 when a failure was absorbed by the log handler. Xml: the text
  // is prepared as Gravar prepares it; otherwise the bytes are written as they are.
  int GravarNovo(const std::function<std::string(int n)>& Nome, const std::string& Conteudo, bool Xml);

  // The service parameter table and whether it has been filled.
  const TMemIni& IniParams() const { return *FPIniParams; }
  // The service address table, loaded first when it was not (raises what reading its file raises).
  const TMemIni& TabelaCarregada() {
    CarregarParams(true);
    return *FPIniParams;
  }
  const std::vector<std::string>& ListaDeSchemas() const { return FListaDeSchemas; }

  // --- service address table (TZeltDFeParams.cpp) ---
  // The URL of a service in one section: the key of the requested version, else the highest listed
  // version not above it, else the unversioned key. Versao becomes the version used (0: none).
  // Chave, when given, becomes the key read (empty when the section has none).
  std::string LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                                      double& Versao, std::string* Chave = nullptr);
  // The URL of a service for model, UF (or authoriser) and environment, following one "Usar"; Versao
  // becomes the effective version (that of the schema file found, else that of the key used); Onde, when
  // given, where the URL was found.
  std::string LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                 TdoxTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                 double& Versao, TChaveServico* Onde = nullptr);
  virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                   TdoxTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase);
  virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TdoxTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);
  // The schema name of a service ("consStatServ"); empty in the base.
  virtual std::string NomeServicoToNomeSchema(const std::string& NomeServico) const;
  // The schema file (PathSchemas + name) for the version, or the highest one not above it; Versao
  // becomes the version of the file found (0 when none).
  std::string AchaArquivoSchema(const std::string& NomeSchema, double& Versao);

 protected:
  // Families construct through this and call Construir() in their own constructor, so that the
  // construction steps reach the family's CriarConfiguracoes and GetNameSpaceURI.
  struct TConstrucaoAdiada {};
  explicit TZeltDFe(TConstrucaoAdiada);
  void Construir();

  virtual std::string LerAbout() const;
  virtual std::unique_ptr<TConfiguracoes> CriarConfiguracoes();
  // Fills the parameter table from WebServices.Params (read first when empty); once only, unless
  // ApenasSeNaoCarregado is false.
  virtual void CarregarParams(bool ApenasSeNaoCarregado);
  // The families' lookups by service: the configured model and environment, the given place (UF or
  // contingency authoriser) and the configured layout version; the version text always for the UF.
  std::string LerServicoDaFamilia(const std::string& Local, const std::string& NomeServico,
                                  double VersaoConfigurada, double& Versao, TChaveServico* Onde = nullptr);
  std::string LerVersaoDaFamilia(const std::string& NomeServico, double VersaoConfigurada);

  // Declared so that destruction frees the facade first, then the schema list, the configuration
  // and the parameter table (members die in reverse order).
  std::shared_ptr<const TMemIni> FPIniParams;  // shared by every component with the same table
  bool FPIniParamsCarregado = false;
  std::unique_ptr<TConfiguracoes> FPConfiguracoes;
  std::vector<std::string> FListaDeSchemas;
  std::unique_ptr<TDFeSSL> FSSL;

 private:
  TZeltDFeOnTransmitError FOnTransmitError;
  TZeltNotifyEvent FOnStatusChange;
  TZeltGravarLog FOnGerarLog;
  bool FProjetando = false;
};

}  // namespace quorel
