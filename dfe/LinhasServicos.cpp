/*
 * Turns an address table's sections named <modelo>_<place>_<P|H> into readable status rows. For
 * each such section it picks the key with the highest version among its status-service keys. When
 * the section has no such key, it follows that section's "Usar" once. It then reads the URL,
 * "Fonte." and "Confirmado." values from the section that holds the key. Finally it attaches the
 * WSDL facts, adjusted by the table's protocol keys when those facts are not official.
 */
#include "dfe/LinhasServicos.h"

#include <optional>

#include "dfe/ProtocoloStatus.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

constexpr std::string_view kSufixoStatus = "statusservico";

struct TSecao {
  std::string Local;
  TdoxTipoAmbiente Ambiente;
};

// "<modelo>_<place>_<P|H>", the model compared without letter case.
std::optional<TSecao> LerNomeSecao(std::string_view nome, std::string_view modelo) {
  // A name needs the model, '_', at least one place character, '_' and the letter, so it must be
  // longer than the model plus three. For "NFe_SP_P" the size is 8, more than 6, and the place is
  // substr(4, 2), which gives "SP".
  if (nome.size() <= modelo.size() + 3 || !IguaisSemCaixa(nome.substr(0, modelo.size()), modelo) ||
      nome[modelo.size()] != '_' || nome[nome.size() - 2] != '_')
    return std::nullopt;
  const char letra = nome.back();
  if (letra != 'P' && letra != 'H' && letra != 'p' && letra != 'h') return std::nullopt;
  std::string local(nome.substr(modelo.size() + 1, nome.size() - modelo.size() - 3));
  // A place containing '_' is refused, so a name such as "NFe_SVC_AN_P" yields no row.
  if (local.find('_') != std::string::npos) return std::nullopt;
  return TSecao{Maiusculas(local), letra == 'P' || letra == 'p' ? TdoxTipoAmbiente::taProducao
                                                                : TdoxTipoAmbiente::taHomologacao};
}

struct TChaveStatus {
  std::string Chave, Servico, Versao;
  double Numero = 0;
};

// The newest status key of the section that holds a URL ("NfeStatusServico_4.00").
std::optional<TChaveStatus> ChaveDeStatus(const TMemIni& tabela, const std::string& secao) {
  std::optional<TChaveStatus> melhor;
  for (const std::string& chave : tabela.LerChaves(secao)) {
    const std::size_t traco = chave.rfind('_');
    // Keys such as "Fonte.NfeStatusServico_4.00" have a '.' before the last '_' and are skipped.
    // The version's own dot lies after it.
    if (traco == std::string::npos || chave.find('.') < traco) continue;  // Fonte.<chave> and the like
    const std::string servico = chave.substr(0, traco);
    if (servico.size() < kSufixoStatus.size() ||
        !IguaisSemCaixa(std::string_view(servico).substr(servico.size() - kSufixoStatus.size()),
                        kSufixoStatus))
      continue;
    // A version that does not parse gives 0 and is skipped, as is a key with an empty URL. "4.00"
    // beats "3.10", and on a tie the first key read is kept.
    const double numero = TextoParaReal(std::string_view(chave).substr(traco + 1), 0);
    if (numero <= 0 || Aparar(tabela.LerString(secao, chave)).empty()) continue;
    if (!melhor || numero > melhor->Numero)
      melhor = TChaveStatus{chave, servico, chave.substr(traco + 1), numero};
  }
  return melhor;
}

}  // namespace

bool TLinhaServico::EhUF() const {
  // True only when SiglaUFParaCodigo returns a positive code for Local.
  return SiglaUFParaCodigo(Local) > 0;
}

std::vector<TLinhaServico> LinhasDeStatus(const TMemIni& tabela, std::string_view modelo) {
  std::vector<TLinhaServico> linhas;
  for (const std::string& secao : tabela.LerSecoes()) {
    const std::optional<TSecao> nome = LerNomeSecao(secao, modelo);
    if (!nome) continue;
    std::string alvo = secao;
    std::optional<TChaveStatus> chave = ChaveDeStatus(tabela, alvo);
    if (!chave) {
      alvo = Aparar(tabela.LerString(secao, "Usar"));
      if (alvo.empty() || !tabela.SecaoExiste(alvo)) continue;
      chave = ChaveDeStatus(tabela, alvo);  // one level only, as the calls follow it
      if (!chave) continue;
    }
    const std::optional<TSecao> doAlvo = LerNomeSecao(alvo, modelo);
    TLinhaServico l;
    l.Familia = std::string(modelo);
    l.Local = nome->Local;
    l.Ambiente = nome->Ambiente;
    // When the target's name does not parse as a section of this model, the raw section name is
    // shown instead.
    l.Autorizador = doAlvo ? doAlvo->Local : alvo;
    l.Servico = chave->Servico;
    l.Versao = chave->Versao;
    l.URL = Aparar(tabela.LerString(alvo, chave->Chave));
    l.Fonte = Aparar(tabela.LerString(alvo, "Fonte." + chave->Chave));
    l.Confirmado = Aparar(tabela.LerString(alvo, "Confirmado." + chave->Chave));
    l.Fatos = FatosWsdl(l.Servico, l.Versao);
    if (l.Fatos && !l.Fatos->Oficial) {
      // Starts from the peers' protocol. The facts take p's namespace and operation only when
      // AplicarProtocoloDaTabela, given this key of alvo, returns false.
      TProtocoloStatus p = ProtocoloDosFatos(*l.Fatos, false);
      if (!AplicarProtocoloDaTabela(tabela, alvo, chave->Chave, p)) {
        l.Fatos->Namespace = p.Namespace;
        l.Fatos->Operacao = p.Operacao;
      }
    }
    linhas.push_back(std::move(l));
  }
  return linhas;
}

std::string EnderecoDoWsdl(std::string_view url) {
  // Drops any fragment, then adds wsdl as a query or as one more parameter: "a/ws?x=1#f" becomes
  // "a/ws?x=1&wsdl".
  std::string r(url.substr(0, url.find('#')));
  r += r.find('?') == std::string::npos ? "?wsdl" : "&wsdl";
  return r;
}

}  // namespace quorel
