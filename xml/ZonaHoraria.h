#pragma once
// A zone of the system's tz database (a TZif file, RFC 8536), so that a decree changing Brazil's clocks
// needs a tzdata update and not a new release.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorel {

struct TDeslocamentoZona {
  int MinutosUTC = 0;  // e.g. -180 for "-03:00"
  bool Verao = false;  // daylight-saving time in force

  friend bool operator==(const TDeslocamentoZona&, const TDeslocamentoZona&) = default;
};

// The rule after a zone's last transition: a POSIX TZ text such as "<-03>3" or
// "<-03>3<-02>,M11.1.0/0,M2.3.0/0".
struct TRegraPosix {
  struct TDia {
    enum class TForma : std::uint8_t { fdMesSemanaDia, fdJuliano365, fdJuliano366 };
    TForma Forma = TForma::fdMesSemanaDia;
    int Mes = 0, Semana = 0, DiaSemana = 0, Dia = 0;  // Mm.w.d, or Jn / n in Dia
    int Segundos = 7200;                              // local time of the change
  };
  int PadraoSeg = 0;  // offset from UTC, east positive
  std::optional<int> VeraoSeg;
  TDia Inicio, Fim;

  // nullopt when the text is not a rule this reader understands. Never raises.
  static std::optional<TRegraPosix> Ler(std::string_view texto);
  TDeslocamentoZona EmUTC(std::int64_t segundos) const;
};

class TZonaHoraria {
 public:
  // `nome` from $TZDIR, else /usr/share/zoneinfo. nullopt when the name is not a plain zone name, the
  // database lacks it or the file is not valid TZif. Never raises.
  static std::optional<TZonaHoraria> Carregar(std::string_view nome);
  // nullopt when the bytes are not valid TZif. Never raises.
  static std::optional<TZonaHoraria> Ler(std::string_view bytes);

  // In force at an instant, in seconds since 1970-01-01 UTC.
  TDeslocamentoZona EmUTC(std::int64_t segundos) const;
  // In force at a wall-clock time, in seconds since 1970-01-01 of the local calendar: a repeated hour
  // reads as its first pass, a skipped one as if the clock had already moved.
  TDeslocamentoZona EmLocal(std::int64_t segundosLocais) const;

 private:
  std::vector<std::int64_t> FTransicoes;
  std::vector<std::uint8_t> FTipoApos;
  std::vector<TDeslocamentoZona> FTipos;
  std::optional<TRegraPosix> FRegra;
};

}  // namespace quorel
