#pragma once
// One service check as the history keeps it. Texts are as the server sent them (bounded); front
// ends show them through TextoVisivel.

#include <cstdint>
#include <optional>
#include <string>

namespace quorel::historico {

struct TRegistroHistorico {
  std::int64_t MomentoMs = 0;         // UTC, milliseconds since 1970-01-01
  std::string UF;                     // "SP"
  std::string Familia;                // "NFe", "CTe", "NFCe", "MDFe"
  std::string Ambiente;               // "producao", "homologacao"
  std::string Endpoint;               // the URL asked; empty when no call was made
  std::string Desfecho;               // "sucesso", "falha", "erro", "contingencia", ...
  std::optional<std::int64_t> cStat;  // empty: no status reply read
  std::string xMotivo;
  std::optional<std::int64_t> tMed;
  std::int64_t DuracaoMs = 0;
  std::string Camada;            // failing layer ("nenhuma", "tls", "cstat", ...)
  std::string SerieCertificado;  // the certificate's serial number, never the holder's name
  std::string Origem;            // "linha", "panorama", "janela"
  // Whether the server's certificate chain and name were verified; empty while unknown.
  std::optional<bool> ServidorVerificado;

  bool EmOperacao() const { return cStat && *cStat == 107; }
};

}  // namespace quorel::historico
