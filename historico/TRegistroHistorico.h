#pragma once
// One service check as the history keeps it. Texts are as the server sent them (bounded); front
// ends show them through TextoVisivel. Enumerable facts are the result model's own values; their
// names are written only where a row meets SQL, JSON, CSV or metrics.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verificacao/Familias.h"
#include "verificacao/TDiagnostico.h"
#include "verificacao/TResultadoEtapa.h"
#include "xml/Codigos.h"

namespace quorel::historico {

// Which front end made the check.
enum class TOrigemVerificacao : std::uint8_t { ovLinha, ovPanorama, ovJanela };

// "linha", "panorama", "janela"; never raises.
std::string_view NomeOrigem(TOrigemVerificacao o) noexcept;
std::optional<TOrigemVerificacao> OrigemDoNome(std::string_view nome) noexcept;

struct TRegistroHistorico {
  std::int64_t MomentoMs = 0;  // UTC, milliseconds since 1970-01-01
  std::string UF;              // "SP"
  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  std::string Endpoint;  // the URL asked; empty when no call was made
  TDesfecho Desfecho = TDesfecho::deErro;
  std::optional<std::int64_t> cStat;  // empty: no status reply read
  std::string xMotivo;
  std::optional<std::int64_t> tMed;
  std::int64_t DuracaoMs = 0;
  TCamadaFalha Camada = TCamadaFalha::cfNenhuma;  // the failing layer
  std::string SerieCertificado;                   // the certificate's serial number, never the holder's name
  TOrigemVerificacao Origem = TOrigemVerificacao::ovLinha;
  // Whether the server's certificate chain and name were verified; empty while unknown.
  std::optional<bool> ServidorVerificado;

  bool EmOperacao() const { return cStat && *cStat == 107; }
  // A call went out for this check (its duration is a latency).
  bool HouveChamada() const { return quorel::HouveChamada(Desfecho); }
  // The UF has the service: the row counts as a check of it.
  bool ServicoExiste() const { return quorel::ServicoExiste(Desfecho); }
};

}  // namespace quorel::historico
