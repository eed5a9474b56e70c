#pragma once
// Local date-time value (no zone) with millisecond resolution, and the injectable clock.
// The zero value (30/12/1899 00:00, the classic "zero date-time") means "absent".

#include <chrono>
#include <compare>
#include <cstdint>

namespace quorel {

class TDataHora {
 public:
  using Duracao = std::chrono::milliseconds;
  using Local = std::chrono::local_time<Duracao>;

  constexpr TDataHora() = default;

  // Builds a value from calendar fields; out-of-range fields roll over as std::chrono does.
  static TDataHora De(int ano, unsigned mes, unsigned dia, int hora = 0, int minuto = 0, int segundo = 0,
                      int milissegundo = 0);
  static TDataHora DeLocal(Local t);
  // Days since 30/12/1899 with the time as the fraction of a day (the classic serial form).
  static TDataHora DeSerial(double dias);

  Local ComoLocal() const;
  double ComoSerial() const;

  bool Vazia() const { return ms_ == 0; }
  std::int64_t Milissegundos() const { return ms_; }

  int Ano() const;
  unsigned Mes() const;
  unsigned Dia() const;
  int Hora() const;
  int Minuto() const;
  int Segundo() const;
  int Milissegundo() const;
  // 0 = Sunday … 6 = Saturday.
  unsigned DiaDaSemana() const;

  // The date part, time 00:00:00.000.
  TDataHora Data() const;

  TDataHora operator+(Duracao d) const { return FromMs(ms_ + d.count()); }
  TDataHora operator-(Duracao d) const { return FromMs(ms_ - d.count()); }
  Duracao operator-(const TDataHora& o) const { return Duracao(ms_ - o.ms_); }

  friend constexpr auto operator<=>(const TDataHora&, const TDataHora&) = default;
  friend constexpr bool operator==(const TDataHora&, const TDataHora&) = default;

  // The current local time from the process clock (see TRelogio).
  static TDataHora Agora();

 private:
  static constexpr TDataHora FromMs(std::int64_t ms) {
    TDataHora t;
    t.ms_ = ms;
    return t;
  }
  std::int64_t ms_ = 0;  // milliseconds since 30/12/1899 00:00 local time
};

// Source of "now". The process uses the system clock unless a test installs another one.
class TRelogio {
 public:
  virtual ~TRelogio() = default;
  virtual TDataHora Agora() const = 0;
  // The local offset from UTC, in minutes, in force at the local time t (e.g. -180 for "-03:00").
  virtual int MinutosUTC(TDataHora t) const = 0;
};

// The system clock: localtime_r and tm_gmtoff.
class TRelogioSistema final : public TRelogio {
 public:
  TDataHora Agora() const override;
  int MinutosUTC(TDataHora t) const override;
};

// The clock in force for the process.
const TRelogio& RelogioAtual();

// Installs a clock for its lifetime (tests); restores the previous one when destroyed.
class TRelogioFixo final : public TRelogio {
 public:
  explicit TRelogioFixo(TDataHora agora, int minutosUTC = -180);
  ~TRelogioFixo() override;
  TRelogioFixo(const TRelogioFixo&) = delete;
  TRelogioFixo& operator=(const TRelogioFixo&) = delete;

  void Definir(TDataHora agora) { agora_ = agora; }
  TDataHora Agora() const override { return agora_; }
  int MinutosUTC(TDataHora) const override { return minutosUTC_; }

 private:
  TDataHora agora_;
  int minutosUTC_;
  const TRelogio* anterior_;
};

}  // namespace quorel
