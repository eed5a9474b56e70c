#include "cli/Panorama.h"

#include <algorithm>
#include <atomic>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/ComandoStatus.h"
#include "cli/SaidaVerificacao.h"
#include "dfe/TConfiguracoes.h"
#include "verificacao/TSondaInternet.h"

namespace quorel::cli {

namespace {

using TRelogio = TLimiteChamadas::TRelogio;

std::int64_t MsDesde(TRelogio::time_point inicio) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TRelogio::now() - inicio).count();
}

// The status service address of a family for the UF the component is set to; empty when none.
std::string UrlStatus(TComponentesVerificacao& c, TFamiliaStatus f) {
  double versao = 0;
  std::string url;
  switch (f) {
    case TFamiliaStatus::fsNFe:
      c.ZeltNFe1().LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url);
      break;
    case TFamiliaStatus::fsNFCe:
      c.ZeltNFCe1().LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url);
      break;
    case TFamiliaStatus::fsCTe:
      c.ZeltCTe1().LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url);
      break;
    case TFamiliaStatus::fsMDFe:
      c.ZeltMDFe1().LerServicoDeParams(TLayOutMDFe::LayMDFeStatusServico, versao, url);
      break;
  }
  return url;
}

std::string IdCertificado(const TCertificadoEscolhido& c) {
  return c.NumeroSerie.empty() ? c.ArquivoPFX : c.NumeroSerie;
}

}  // namespace

TPanorama::TPanorama(const TOpcoesLinha& o, TPreparo p) : FOpcoes(o), FPreparo(std::move(p)) {}

TPanorama::~TPanorama() = default;

void TPanorama::Resolver() {
  // Addresses are read on one component set; each (family, URL) pair becomes one endpoint.
  if (FTrabalhadores.empty()) {
    FTrabalhadores.push_back(std::make_unique<TComponentesVerificacao>());
    Aplicar(*FTrabalhadores.front(), FOpcoes, FPreparo);
  }
  TComponentesVerificacao& c = *FTrabalhadores.front();
  std::map<std::string, int> porUrl;
  const auto& ufs = TabelaUF();
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    const std::string uf = ufs[iu].sigla;
    c.ParaCada([&](TZeltDFe& z) { z.Configuracoes().WebServices().SetUF(uf); });
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      if (!FOpcoes.Familias.Contem(f)) continue;
      TCelula& cel = FResultado.Celulas[iu][Indice(f)];
      std::string url;
      try {
        url = UrlStatus(c, f);
      } catch (const std::exception& e) {
        cel.Estado = TEstadoCelula::ecErro;
        cel.Texto = e.what();
        continue;
      }
      if (url.empty()) {
        cel.Estado = TEstadoCelula::ecNaoAtendida;
        cel.Texto = std::string(NomeFamilia(f)) + ": Estado " + uf + " não atendida.";
        continue;
      }
      // NF-e and NFC-e ask the same document; other families never share an address with them.
      const std::string chave =
          (f == TFamiliaStatus::fsNFCe ? std::string("NFe") : std::string(NomeFamilia(f))) + "|" + url;
      auto [it, novo] = porUrl.emplace(chave, static_cast<int>(FResultado.Endpoints.size()));
      if (novo) {
        TEndpoint e;
        e.URL = url;
        e.Familia = f;
        e.UFRepresentante = uf;
        FResultado.Endpoints.push_back(std::move(e));
      }
      FResultado.Endpoints[static_cast<std::size_t>(it->second)].Atende.emplace_back(uf, f);
      cel.Endpoint = it->second;
    }
  }
  FResolvido = true;
}

void TPanorama::ChamarEndpoints(const std::vector<int>& indices) {
  const std::size_t n = std::min<std::size_t>(FOpcoes.Concorrencia, indices.size());
  while (FTrabalhadores.size() < n) {
    FTrabalhadores.push_back(std::make_unique<TComponentesVerificacao>());
    Aplicar(*FTrabalhadores.back(), FOpcoes, FPreparo);
  }
  // Each worker owns one component set, so no component ever runs two calls at once.
  std::atomic<std::size_t> proximo{0};
  auto trabalhar = [&](TComponentesVerificacao& c) {
    for (std::size_t i = proximo++; i < indices.size(); i = proximo++) {
      TEndpoint& e = FResultado.Endpoints[static_cast<std::size_t>(indices[i])];
      c.Componente(e.Familia).Configuracoes().WebServices().SetUF(e.UFRepresentante);
      e.Resposta = ExecutarStatusServico(c, e.Familia);
    }
  };
  std::vector<std::jthread> threads;
  for (std::size_t t = 1; t < n; ++t) threads.emplace_back(trabalhar, std::ref(*FTrabalhadores[t]));
  if (n > 0) trabalhar(*FTrabalhadores[0]);
}

const TResultadoPanorama& TPanorama::Rodar() {
  const auto inicio = TRelogio::now();
  ++FResultado.Rodada;
  if (!FResolvido) Resolver();

  FResultado.InternetOnline = TSondaInternet(FOpcoes.Sonda).Conectar();
  try {
    FResultado.Validade =
        AvaliarValidade(FTrabalhadores.front()->ZeltNFe1().SSL().CertDataVenc(), TDataHora::Agora());
  } catch (const std::exception& e) {
    throw EArgumento(e.what());
  }

  std::vector<int> chamar;
  if (FResultado.InternetOnline && !FResultado.Validade.Vencido) {
    const std::string cert = IdCertificado(FPreparo.Certificado);
    const auto agora = TRelogio::now();
    for (std::size_t i = 0; i < FResultado.Endpoints.size(); ++i) {
      TEndpoint& e = FResultado.Endpoints[i];
      e.Espera = FOpcoes.IntervaloSeg ? FLimite.Consultar(e.URL, cert, agora) : TLimiteChamadas::TEspera{};
      if (e.Espera.Motivo == TLimiteChamadas::TMotivo::mcNenhum) chamar.push_back(static_cast<int>(i));
    }
    ChamarEndpoints(chamar);
    const auto fim = TRelogio::now();
    for (int i : chamar) {
      TEndpoint& e = FResultado.Endpoints[static_cast<std::size_t>(i)];
      e.Consultado = true;
      FLimite.Registrar(e.URL, cert, fim, e.Resposta.Retorno.cStat);
    }
  }
  PreencherCelulas();
  FResultado.DuracaoMs = MsDesde(inicio);
  return FResultado;
}

void TPanorama::PreencherCelulas() {
  for (auto& linha : FResultado.Celulas) {
    for (TCelula& cel : linha) {
      if (cel.Endpoint < 0) continue;
      const TEndpoint& e = FResultado.Endpoints[static_cast<std::size_t>(cel.Endpoint)];
      if (!FResultado.InternetOnline) {
        cel.Estado = TEstadoCelula::ecContingencia;
      } else if (FResultado.Validade.Vencido) {
        cel.Estado = TEstadoCelula::ecImpossivel;
      } else if (!e.Consultado) {
        cel.Estado = TEstadoCelula::ecAdiada;
      } else if (!e.Resposta.Executou) {
        cel.Estado = TEstadoCelula::ecErro;
      } else {
        cel.Estado = e.Resposta.EmOperacao ? TEstadoCelula::ecEmOperacao : TEstadoCelula::ecFalha;
      }
    }
  }
}

namespace {

const char* NomeEstado(TEstadoCelula e) {
  switch (e) {
    case TEstadoCelula::ecEmOperacao:
      return "em-operacao";
    case TEstadoCelula::ecFalha:
      return "falha";
    case TEstadoCelula::ecErro:
      return "erro";
    case TEstadoCelula::ecNaoAtendida:
      return "nao-atendida";
    case TEstadoCelula::ecContingencia:
      return "contingencia";
    case TEstadoCelula::ecImpossivel:
      return "impossivel-verificar";
    case TEstadoCelula::ecAdiada:
      break;
  }
  return "adiada";
}

// A cell as printed in the matrix: a mark and a short code, 8 columns wide.
std::string TextoCelula(const TCelula& c, const TResultadoPanorama& r, const TPaleta& p) {
  const TEndpoint* e = c.Endpoint >= 0 ? &r.Endpoints[static_cast<std::size_t>(c.Endpoint)] : nullptr;
  std::string marca, codigo;
  std::uint32_t cor = clRed;
  switch (c.Estado) {
    case TEstadoCelula::ecEmOperacao:
      marca = MarcaIcone(kIconeSucesso), codigo = std::to_string(e->Resposta.Retorno.cStat), cor = clGreen;
      break;
    case TEstadoCelula::ecFalha:
      marca = MarcaIcone(kIconeFalha);
      codigo = e->Resposta.Retorno.cStat ? std::to_string(e->Resposta.Retorno.cStat)
                                         : std::string(NomeCamada(e->Resposta.Diagnostico.Camada));
      break;
    case TEstadoCelula::ecErro:
      marca = MarcaIcone(kIconeFalha);
      codigo = e ? std::string(NomeCamada(e->Resposta.Diagnostico.Camada)) : "erro";
      break;
    case TEstadoCelula::ecNaoAtendida:
      marca = "-", codigo = "", cor = clBlue;
      break;
    case TEstadoCelula::ecContingencia:
      marca = MarcaIcone(kIconeContingencia), codigo = "conting", cor = clBlue;
      break;
    case TEstadoCelula::ecImpossivel:
      marca = MarcaIcone(kIconeFalha), codigo = "vencido";
      break;
    case TEstadoCelula::ecAdiada:
      marca = "…", codigo = "adiada", cor = clBlue;
      break;
  }
  std::string t = marca + " " + codigo;
  const std::size_t largura = 1 + 1 + codigo.size();  // the mark is one column
  if (largura < 9) t.append(9 - largura, ' ');
  return p.Texto(cor, t);
}

}  // namespace

std::string MatrizPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o, bool cores) {
  const TPaleta p{cores};
  std::ostringstream s;
  s << p.Negrito(std::string("Panorama ") +
                 (o.Ambiente == TdoxTipoAmbiente::taProducao ? "produção" : "homologação"))
    << " — " << r.Endpoints.size() << " endereços, " << r.DuracaoMs << " ms\n";
  s << "Internet: " << (r.InternetOnline ? "Online" : "Offline")
    << "   Certificado: " << (r.Validade.Vencido ? "Vencido em " : "Válido! Vencendo em ")
    << r.Validade.TextoVencimento;
  if (r.Validade.VenceEmBreve) s << " (" << r.Validade.Aviso() << ")";
  s << "\n\nUF   ";
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    if (!o.Familias.Contem(f)) continue;
    std::string n(NomeFamilia(f));
    n.resize(9, ' ');
    s << n;
  }
  s << "\n";
  const auto& ufs = TabelaUF();
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    s << ufs[iu].sigla << "   ";
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      if (o.Familias.Contem(f)) s << TextoCelula(r.Celulas[iu][Indice(f)], r, p);
    }
    s << "\n";
  }
  bool cabecalho = false;
  for (const TEndpoint& e : r.Endpoints) {
    if (!e.Resposta.Diagnostico.Falhou() && e.Espera.Motivo == TLimiteChamadas::TMotivo::mcNenhum) continue;
    if (!cabecalho) s << "\n", cabecalho = true;
    s << "  " << e.URL << ": ";
    if (e.Espera.Motivo != TLimiteChamadas::TMotivo::mcNenhum) {
      const auto seg =
          std::chrono::duration_cast<std::chrono::seconds>(e.Espera.Ate - TRelogio::now()).count();
      s << "aguardando " << seg << " s (" << NomeMotivo(e.Espera.Motivo) << ")";
      if (e.Consultado) s << "; última resposta: ";
    }
    if (e.Consultado) s << e.Resposta.Diagnostico.Texto;
    s << "\n";
  }
  return s.str();
}

nlohmann::json JsonPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o) {
  nlohmann::json endpoints = nlohmann::json::array();
  for (const TEndpoint& e : r.Endpoints) {
    nlohmann::json atende = nlohmann::json::array();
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
      j.update(JsonRetorno(e.Resposta.Retorno));
    }
    endpoints.push_back(std::move(j));
  }
  nlohmann::json ufs = nlohmann::json::object();
  const auto& tabela = TabelaUF();
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    nlohmann::json linha = nlohmann::json::object();
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      if (!o.Familias.Contem(f)) continue;
      const TCelula& c = r.Celulas[iu][Indice(f)];
      linha[std::string(NomeFamilia(f))] = {
          {"estado", NomeEstado(c.Estado)},
          {"endpoint", c.Endpoint < 0 ? nlohmann::json(nullptr) : nlohmann::json(c.Endpoint)},
          {"texto", c.Texto}};
    }
    ufs[tabela[iu].sigla] = std::move(linha);
  }
  return {{"ambiente", o.Ambiente == TdoxTipoAmbiente::taProducao ? "producao" : "homologacao"},
          {"rodada", r.Rodada},
          {"duracaoMs", r.DuracaoMs},
          {"internet", r.InternetOnline},
          {"certificado",
           {{"vencimento", DataHoraISO(r.Validade.Vencimento)},
            {"vencido", r.Validade.Vencido},
            {"diasParaVencer", r.Validade.DiasParaVencer},
            {"venceEmBreve", r.Validade.VenceEmBreve}}},
          {"endpoints", endpoints},
          {"ufs", ufs}};
}

int CodigoSaidaPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o) {
  for (const auto& linha : r.Celulas) {
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      if (o.Familias.Contem(f) && linha[Indice(f)].Estado != TEstadoCelula::ecEmOperacao) return 1;
    }
  }
  return 0;
}

int ExecutarPanorama(const TOpcoesLinha& o, std::ostream& saida) {
  TPanorama panorama(o, Preparar(o));
  const bool laco = o.IntervaloSeg > 0 || o.Rodadas > 0;
  const bool cores = UsarCores(o);
  int codigo = 0;
  for (unsigned rodada = 1;; ++rodada) {
    const auto inicio = TRelogio::now();
    const TResultadoPanorama& r = panorama.Rodar();
    codigo = CodigoSaidaPanorama(r, o);
    if (o.Json) {
      saida << (laco ? JsonPanorama(r, o).dump() : JsonPanorama(r, o).dump(2)) << "\n";
    } else {
      saida << MatrizPanorama(r, o, cores) << (laco ? "\n" : "");
    }
    saida.flush();
    if (!laco || (o.Rodadas && rodada >= o.Rodadas)) break;
    std::this_thread::sleep_until(inicio + std::chrono::seconds(std::max(1u, o.IntervaloSeg)));
  }
  return codigo;
}

}  // namespace quorel::cli
