/*
 * Renders one panorama round (a TResultadoPanorama) for the command line. MatrizPanorama prints a
 * title, a UF × family grid built cell by cell through TextoCelula, then one line for each
 * endpoint that failed or is held back, then the trust notes. JsonPanorama gives the same round as
 * one JSON object. CodigoSaidaPanorama reduces the grid to an exit status. Only the families in
 * the options' Familias appear in any of the three. A cell points at its endpoint by index into
 * r.Endpoints, and a negative index means no endpoint serves it.
 */
#include "cli/Panorama.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "cli/ComandoStatus.h"
#include "cli/SaidaVerificacao.h"
#include "verificacao/ResumoConfianca.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

namespace {

using TRelogio = TLimiteChamadas::TRelogio;

// A cell as printed in the matrix: its icon's mark (blank when it has none; "-" where no address
// serves the UF) and a short code, 8 columns wide, in its colour.
std::string TextoCelula(const TCelula& c, const TResultadoPanorama& r, const TPaleta& p) {
  // A negative c.Endpoint leaves e null; of the cases below, only ecErro checks for that.
  const TEndpoint* e = c.Endpoint >= 0 ? &r.Endpoints[static_cast<std::size_t>(c.Endpoint)] : nullptr;
  const TAspecto a = AspectoDaCelula(c.Estado);
  // codigo starts empty, so an ecNaoSelecionada cell prints only its blank mark followed by
  // padding.
  std::string marca = a.Marca == TMarca::mNenhuma ? " " : TextoMarca(a.Marca), codigo;
  switch (c.Estado) {
    case TEstadoCelula::ecEmOperacao:
      codigo = std::to_string(e->Resposta.Retorno.cStat);
      break;
    case TEstadoCelula::ecFalha:
      // A failed reply that still carried a cStat shows that code; with cStat zero it shows the
      // name of the layer where the call failed.
      codigo = e->Resposta.Retorno.cStat ? std::to_string(e->Resposta.Retorno.cStat)
                                         : std::string(NomeCamada(e->Resposta.Diagnostico.Camada));
      break;
    case TEstadoCelula::ecErro:
      codigo = e ? std::string(NomeCamada(e->Resposta.Diagnostico.Camada)) : "erro";
      break;
    case TEstadoCelula::ecNaoAtendida:
      marca = "-";
      break;
    case TEstadoCelula::ecContingencia:
      codigo = "conting";
      break;
    case TEstadoCelula::ecImpossivel:
      // An impossible cell is put down to the certificate's dates: not yet valid, else expired.
      codigo = r.Validade.AindaNaoValido ? "nao-valido" : "vencido";
      break;
    case TEstadoCelula::ecAdiada:
      codigo = "adiada";
      break;
    case TEstadoCelula::ecNaoSelecionada:
      break;
  }
  std::string t = marca + " " + codigo;
  // Counted in columns, not bytes: the mark is multi-byte UTF-8 but one column wide, so t.size()
  // would overcount. For example, "✔ 107" gives 1 + 1 + 3 = 5 and then takes 4 spaces of padding.
  std::size_t largura = 1 + 1 + codigo.size();  // the mark is one column
  // The unverified-server flag appears only for an endpoint that was actually asked, and it is
  // counted as one column plus its space.
  if (e && e->Consultado && NaoVerificado(e->Resposta.Servidor)) {
    t += std::string(" ") + kMarcaNaoVerificado;
    largura += 2;
  }
  // Pads to 9 columns to match the header names resized to 9. A longer text such as "nao-valido"
  // (1 + 1 + 10 = 12) is not cut and pushes the rest of its row right.
  if (largura < 9) t.append(9 - largura, ' ');
  return p.Texto(a.Tinta, t);
}

}  // namespace

// The engine's settings come from Ajustes; families, concurrency and probe are copied from the
// line options unchanged.
TOpcoesPanorama OpcoesPanorama(const TOpcoesLinha& o, const TPreparo& p) {
  TOpcoesPanorama r;
  r.Ajustes = Ajustes(o, p);
  r.Familias = o.Familias;
  r.Concorrencia = o.Concorrencia;
  r.Sonda = o.Sonda;
  return r;
}

std::string MatrizPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o, bool cores) {
  const TPaleta p{cores};
  std::ostringstream s;
  // Production is named as such; any other environment is printed as homologation.
  s << p.Negrito(std::string("Panorama ") +
                 (o.Ambiente == TdoxTipoAmbiente::taProducao ? "produção" : "homologação"))
    << " — " << r.Endpoints.size() << " endereços, " << r.DuracaoMs << " ms\n";
  s << "Internet: " << (r.InternetOnline ? "Online" : "Offline") << "   " << r.Validade.Texto();
  if (r.Validade.VenceEmBreve) s << " (" << r.Validade.Aviso() << ")";
  s << "\n\nUF   ";
  // Columns follow kFamiliasEmOrdem and skip unchosen families; the rows below loop in the same
  // order, so each cell sits under its header.
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    if (!o.Familias.Contem(f)) continue;
    std::string n(NomeFamilia(f));
    n.resize(9, ' ');
    s << n;
  }
  s << "\n";
  const auto& ufs = TabelaUF();
  // One row for each UF, in TabelaUF order; Celulas is indexed by that same UF position and by
  // Indice(f).
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    s << ufs[iu].sigla << "   ";
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      if (o.Familias.Contem(f)) s << TextoCelula(r.Celulas[iu][Indice(f)], r, p);
    }
    s << "\n";
  }
  // The blank line before the endpoint notes is written once, just before the first endpoint that
  // failed or is waiting.
  bool cabecalho = false;
  for (const TEndpoint& e : r.Endpoints) {
    if (!e.Resposta.Diagnostico.Falhou() && e.Espera.Motivo == TLimiteChamadas::TMotivo::mcNenhum) continue;
    if (!cabecalho) s << "\n", cabecalho = true;
    s << "  " << TextoVisivel(e.URL) << ": ";
    if (e.Espera.Motivo != TLimiteChamadas::TMotivo::mcNenhum) {
      // The seconds left are measured at print time, and duration_cast truncates, so 2.7 s left
      // prints 2; a wait already past prints 0 or less.
      const auto seg =
          std::chrono::duration_cast<std::chrono::seconds>(e.Espera.Ate - TRelogio::now()).count();
      s << "aguardando " << seg << " s (" << NomeMotivo(e.Espera.Motivo) << ")";
      // A held-back endpoint that was asked before also shows its last diagnostic after this
      // separator.
      if (e.Consultado) s << "; última resposta: ";
    }
    if (e.Consultado) s << TextoVisivel(e.Resposta.Diagnostico.Texto);
    s << "\n";
  }
  const std::string servidores = LinhaServidoresNaoVerificados(r);
  const std::string recusado = LinhaCertificadoRecusadoSo(r);
  // A single blank line precedes the closing notes when there is either one; the certificate
  // refusal line comes before the unverified servers line.
  if (!servidores.empty() || !recusado.empty()) s << "\n";
  if (!recusado.empty()) s << TextoVisivel(recusado) << "\n";
  if (!servidores.empty()) s << kMarcaNaoVerificado << " " << TextoVisivel(servidores) << "\n";
  return s.str();
}

nlohmann::json JsonPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o, TDataHora momento) {
  nlohmann::json endpoints = nlohmann::json::array();
  for (const TEndpoint& e : r.Endpoints) {
    nlohmann::json atende = nlohmann::json::array();
    // Each endpoint lists every UF and family pair it answers for, so one address shared by
    // several cells appears once.
    for (const auto& [uf, f] : e.Atende) atende.push_back({{"uf", uf}, {"familia", NomeFamilia(f)}});
    nlohmann::json j = {{"url", e.URL},
                        {"familia", NomeFamilia(e.Familia)},
                        {"ufRepresentante", e.UFRepresentante},
                        {"atende", atende},
                        {"consultado", e.Consultado},
                        {"adiamento", NomeMotivo(e.Espera.Motivo)},
                        {"esperaSeg", e.Espera.Motivo == TLimiteChamadas::TMotivo::mcNenhum
                                          ? 0
                                          : std::chrono::duration_cast<std::chrono::seconds>(
                                                e.Espera.Ate - TLimiteChamadas::TRelogio::now())
                                                .count()}};
    if (e.Consultado) {
      j["emOperacao"] = e.Resposta.EmOperacao;
      j["duracaoMs"] = e.Resposta.DuracaoMs;
      j["erro"] = e.Resposta.TextoErro;
      j["falha"] = JsonDiagnostico(e.Resposta.Diagnostico);
      j["servidor"] = JsonServidor(e.Resposta.Servidor);
      // The reply's keys are merged into this same object, and a key with the same name replaces
      // the one set above.
      j.update(JsonRetorno(e.Resposta.Retorno));
    }
    endpoints.push_back(std::move(j));
  }
  nlohmann::json ufs = nlohmann::json::object();
  const auto& tabela = TabelaUF();
  // "ufs" maps each UF code to its chosen families. A cell's "endpoint" is its index into the
  // "endpoints" array, which follows r.Endpoints order, or null when none serves it.
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    nlohmann::json linha = nlohmann::json::object();
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      if (!o.Familias.Contem(f)) continue;
      const TCelula& c = r.Celulas[iu][Indice(f)];
      linha[std::string(NomeFamilia(f))] = {
          {"estado", NomeEstadoCelula(c.Estado)},
          {"endpoint", c.Endpoint < 0 ? nlohmann::json(nullptr) : nlohmann::json(c.Endpoint)},
          {"texto", c.Texto}};
    }
    ufs[tabela[iu].sigla] = std::move(linha);
  }
  // Certificate dates go through DataHoraISO, so an empty date is written as "".
  return {{"formato", kFormatoJson},
          {"momento", DataHoraISO(momento)},
          {"ambiente", NomeAmbiente(o.Ambiente)},
          {"rodada", r.Rodada},
          {"duracaoMs", r.DuracaoMs},
          {"internet", r.InternetOnline},
          {"certificado",
           {{"vencimento", DataHoraISO(r.Validade.Vencimento)},
            {"vencido", r.Validade.Vencido},
            {"inicio", DataHoraISO(r.Validade.Inicio)},
            {"aindaNaoValido", r.Validade.AindaNaoValido},
            {"diasParaVencer", r.Validade.DiasParaVencer},
            {"venceEmBreve", r.Validade.VenceEmBreve}}},
          {"endpoints", endpoints},
          {"servidoresNaoVerificados", LinhaServidoresNaoVerificados(r)},
          {"certificadoRecusadoSo", LinhaCertificadoRecusadoSo(r)},
          {"avisos", r.AvisosLog()},
          {"ufs", ufs}};
}

// Returns 1 at the first chosen family's cell that is neither in operation nor unselected, so
// postponed, contingency and unserved cells also give 1. Returns 0 when no chosen family has such
// a cell, including when no family is chosen.
int CodigoSaidaPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o) {
  for (const auto& linha : r.Celulas) {
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      const TEstadoCelula e = linha[Indice(f)].Estado;
      if (o.Familias.Contem(f) && e != TEstadoCelula::ecEmOperacao && e != TEstadoCelula::ecNaoSelecionada)
        return 1;
    }
  }
  return 0;
}

}  // namespace quorel::cli
