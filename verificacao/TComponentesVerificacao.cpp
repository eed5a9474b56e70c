/*
 * Builds one component per requested family in a fixed array indexed by family, and pushes one set
 * of settings into all of them. Ajustar sets each built component through ParaCada, then calls
 * DefinirPastas and CriarPastasDeLogs. Componente, ZeltNFe1 and Principal hand out components by
 * reference and raise for an empty slot, so callers should check Tem first.
 */
#include "verificacao/TComponentesVerificacao.h"

#include <stdexcept>
#include <system_error>

#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltNFe.h"
#include "xml/PastaPrivada.h"

namespace quorel {

// The certificate and proxy passwords are duplicated through their own Copia; the stop token and
// the Interacao pointer are shared, so the copy sees the same stop state and asks the same party.
TAjustesComponentes TAjustesComponentes::Copia() const {
  return {Certificado.Copia(), PastaLogs,  PastaSchemas, Ambiente,           TempoLimiteMs,
          ProxyHost,           ProxyPorta, ProxyUsuario, ProxySenha.Copia(), IniServicos,
          VerificarServidor,   Parada,     Interacao};
}

TComponentesVerificacao::TComponentesVerificacao(TConjuntoFamilias Familias) {
  // An empty set still gets NF-e, so at least one component always exists, which Principal relies
  // on.
  if (Familias.Vazio()) Familias.Incluir(TFamiliaStatus::fsNFe);
  // Qualified because the parameter named Familias hides the function of the same name.
  for (const TFamilia& f : quorel::Familias()) {
    if (!Familias.Contem(f.Valor)) continue;
    FComponentes[Indice(f.Valor)] = f.Kit.Criar();
  }
}

TComponentesVerificacao::~TComponentesVerificacao() = default;

TZeltDFe& TComponentesVerificacao::Componente(TFamiliaStatus f) {
  if (!Tem(f))
    throw std::logic_error("Componente da família " + std::string(NomeFamilia(f)) + " não foi criado");
  return *FComponentes[Indice(f)];
}

TZeltNFe& TComponentesVerificacao::ZeltNFe1() {
  return static_cast<TZeltNFe&>(Componente(TFamiliaStatus::fsNFe));
}

TZeltDFe& TComponentesVerificacao::Principal() {
  for (auto& c : FComponentes) {
    if (c) return *c;
  }
  return Componente(TFamiliaStatus::fsNFe);  // the constructor always builds one: this raises
}

void TComponentesVerificacao::ParaCada(const std::function<void(TZeltDFe&)>& f) {
  for (auto& c : FComponentes) {
    if (c) f(*c);
  }
}

void TComponentesVerificacao::DefinirPastas(const std::filesystem::path& PastaLogs,
                                            const std::filesystem::path& PastaSchemas) {
  for (const TFamilia& f : quorel::Familias()) {
    if (!Tem(f.Valor)) continue;
    // With PastaLogs "/x" and the NF-e family, its paths go under "/x/NFe".
    f.Kit.ApontarPastas(*FComponentes[Indice(f.Valor)], (PastaLogs / f.Nome).string(),
                        (PastaSchemas / f.PastaSchemas).string());
  }
}

void TComponentesVerificacao::Ajustar(const TAjustesComponentes& a) {
  ParaCada([&](TZeltDFe& z) {
    TConfiguracoes& cfg = z.Configuracoes();
    TCertificadosConf& cert = cfg.Certificados();
    cert.SetNumeroSerie(a.Certificado.NumeroSerie);
    cert.SetArquivoPFX(a.Certificado.ArquivoPFX);
    cert.SetSenha(a.Certificado.Senha.Texto());
    cert.SetInteracao(a.Interacao);
    // A time-out of 0 or less leaves the component's own default. The proxy fields are always
    // written, so empty values clear earlier ones.
    if (a.TempoLimiteMs > 0) cfg.WebServices().SetTimeOut(a.TempoLimiteMs);
    cfg.WebServices().SetProxyHost(a.ProxyHost);
    cfg.WebServices().SetProxyPort(a.ProxyPorta);
    cfg.WebServices().SetProxyUser(a.ProxyUsuario);
    std::string proxySenha(a.ProxySenha.Texto());  // the framework's property is plain text
    cfg.WebServices().SetProxyPass(proxySenha);
    // The plain-text copy is wiped once the setter has it.
    ApagarSegredo(proxySenha);
    cfg.WebServices().SetAmbiente(a.Ambiente);
    z.SSL().SetVerificarServidor(a.VerificarServidor);
    z.SSL().SetParada(a.Parada);
    // Without an INI path, the component keeps any services INI set earlier, and its tables are
    // not re-read.
    if (!a.IniServicos.empty()) {
      cfg.Arquivos().SetIniServicos(a.IniServicos);
      cfg.WebServices().LerParams();
    }
  });
  DefinirPastas(a.PastaLogs, a.PastaSchemas);
  // Log folders are made for the families actually built as well as the default ones.
  TConjuntoFamilias construidas = TConjuntoFamilias::Nenhuma();
  for (const TFamilia& f : Familias())
    if (Tem(f.Valor)) construidas.Incluir(f.Valor);
  CriarPastasDeLogs(a.PastaLogs, construidas);
}

void TComponentesVerificacao::CriarPastasDeLogs(const std::filesystem::path& PastaLogs,
                                                TConjuntoFamilias Mais) {
  for (const TFamilia& f : Familias())
    if (f.Padrao || Mais.Contem(f.Valor)) CriarPastaPrivada(PastaLogs / f.Nome);
}

}  // namespace quorel
