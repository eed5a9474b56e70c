/*
 * TLimiteChamadas keeps, per endpoint and certificate pair, the time and cStat of the last call.
 * Registrar stores them, and Consultar answers, at a given instant, with a reason (mcNenhum when
 * the call may go) and an end time. Every instant is passed in, so nothing waits on a real clock.
 */
#include "verificacao/TLimiteChamadas.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

using namespace std::chrono_literals;
using M = TLimiteChamadas::TMotivo;

TEST(LimiteChamadas, OneCallPerEndpointAndCertificateEveryThreeMinutes) {
  TLimiteChamadas l;
  const auto t0 = TLimiteChamadas::TRelogio::time_point{} + 1000h;
  EXPECT_EQ(l.Consultar("https://a/ws", "cert1", t0).Motivo, M::mcNenhum);
  l.Registrar("https://a/ws", "cert1", t0, 107);
  // At 179 s the call is still held back; at exactly 180 s it is free.
  EXPECT_EQ(l.Consultar("https://a/ws", "cert1", t0 + 179s).Motivo, M::mcIntervaloMinimo);
  EXPECT_EQ(l.Consultar("https://a/ws", "cert1", t0 + 180s).Motivo, M::mcNenhum);
  // Another endpoint, or another certificate on the same endpoint, has its own count.
  EXPECT_EQ(l.Consultar("https://b/ws", "cert1", t0 + 1s).Motivo, M::mcNenhum);
  EXPECT_EQ(l.Consultar("https://a/ws", "cert2", t0 + 1s).Motivo, M::mcNenhum);
}

TEST(LimiteChamadas, Cstat656HoldsTheEndpointForAnHour) {
  TLimiteChamadas l;
  const auto t0 = TLimiteChamadas::TRelogio::time_point{} + 1000h;
  l.Registrar("https://a/ws", "c", t0, 656);
  const auto e = l.Consultar("https://a/ws", "c", t0 + 59min);
  EXPECT_EQ(e.Motivo, M::mcConsumoIndevido);
  // Ate is one hour after the 656 answer was registered.
  EXPECT_EQ(e.Ate, t0 + 1h);
  EXPECT_STREQ(NomeMotivo(e.Motivo), "cstat-656");
  EXPECT_EQ(l.Consultar("https://a/ws", "c", t0 + 1h).Motivo, M::mcNenhum);
  // A later ordinary answer goes back to the 3-minute rule.
  l.Registrar("https://a/ws", "c", t0 + 1h, 107);
  // Registering 107 replaces the hour hold with the three-minute interval.
  EXPECT_EQ(l.Consultar("https://a/ws", "c", t0 + 1h + 3min).Motivo, M::mcNenhum);
}

}  // namespace
}  // namespace quorel
