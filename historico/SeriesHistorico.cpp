/*
 * Builds per-family time series of checks from the history and draws them as a standalone SVG
 * latency chart. SeriesHistorico reads the rows in query order into one series per family and
 * drops families with no points. GraficoSvg maps time onto x across the requested window and
 * duration onto y against a rounded ceiling, draws one polyline per family over its calls, crosses
 * failures in red and writes a legend with counts. Every piece of text put into the document goes
 * through Xml.
 */
#include "historico/SeriesHistorico.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "historico/Momento.h"
#include "xml/TextoVisivel.h"
#include "xml/TextoXml.h"

namespace quorel::historico {

namespace {

// The margins leave a plot area of 680 × 320, with the right margin holding the legend.
constexpr int kLargura = 900, kAltura = 420;
constexpr int kEsq = 70, kDir = 150, kTopo = 40, kBase = 60;

// Text for the document: control characters shown visibly (XML 1.0 forbids most), then escaped.
std::string Xml(std::string_view s) {
  return TratarEntidades(TextoVisivel(s), false);
}

// One decimal is enough for coordinates and keeps the SVG short.
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// A round upper bound for the latency axis: 1, 2 or 5 times a power of ten.
std::int64_t Teto(std::int64_t maximo) {
  // For maximo 730 it tries 1, 2, 5, 10, 20, 50, 100, 200, 500 and returns 1000; maximo 1 or less
  // returns 1.
  std::int64_t passo = 1;
  while (true) {
    for (std::int64_t m : {1, 2, 5})
      if (m * passo >= maximo) return m * passo;
    passo *= 10;
  }
}

}  // namespace

std::size_t TSerieHistorico::Falhas() const {
  return static_cast<std::size_t>(
      std::count_if(Pontos.begin(), Pontos.end(), [](const TPontoHistorico& p) { return !p.EmOperacao; }));
}

const char* CorDaFamilia(TFamiliaStatus Familia) noexcept {
  // Told apart by people with a colour-vision deficiency too (the "tableau" palette).
  static constexpr std::array<const char*, 8> kCores = {"#1F77B4", "#FF7F0E", "#2CA02C", "#9467BD",
                                                        "#8C564B", "#E377C2", "#7F7F7F", "#17BECF"};
  // The modulo wraps an index past the eighth colour back into the palette.
  return kCores[Indice(Familia) % kCores.size()];
}

std::vector<TSerieHistorico> SeriesHistorico(THistorico& h, const TFiltroHistorico& f) {
  std::vector<TSerieHistorico> series;
  // One slot per family, filled through Indice(familia) before any empty slot is removed, so the
  // positions must still match while rows arrive.
  for (TFamiliaStatus familia : kFamiliasEmOrdem) series.push_back({familia, {}});
  TComandoSqlite c = h.Consultar(f, "familia, momento_ms, duracao_ms, cstat, desfecho");
  while (c.Passo()) {
    const auto desfecho = DesfechoDaColuna(c, 4);
    const auto familia = FamiliaDaColuna(c, 0);
    // Same filter as the report: unknown names, and outcomes where the UF has no such service,
    // make no point.
    if (!desfecho || !familia || !ServicoExiste(*desfecho)) continue;
    TPontoHistorico p;
    p.MomentoMs = c.Inteiro(1);
    p.DuracaoMs = c.Inteiro(2);
    // In operation means cStat 107 exactly; a null cStat counts as a failure.
    p.EmOperacao = !c.Nulo(3) && c.Inteiro(3) == 107;
    p.Chamada = HouveChamada(*desfecho);
    series[Indice(*familia)].Pontos.push_back(p);
  }
  // Removing empty series only after the loop keeps the Indice positions valid while filling.
  std::erase_if(series, [](const TSerieHistorico& s) { return s.Pontos.empty(); });
  return series;
}

std::string GraficoSvg(const std::vector<TSerieHistorico>& Series, const std::string& Titulo,
                       std::int64_t DesdeMs, std::int64_t AteMs) {
  // A zero or inverted window becomes 1 ms wide, so x never divides by zero.
  if (AteMs <= DesdeMs) AteMs = DesdeMs + 1;
  // Starting at 1 keeps teto at least 1, so y never divides by zero with no points or all-zero
  // durations.
  std::int64_t maximo = 1;
  for (const auto& s : Series)
    for (const auto& p : s.Pontos) maximo = std::max(maximo, p.DuracaoMs);
  const std::int64_t teto = Teto(maximo);
  const double largura = kLargura - kEsq - kDir, altura = kAltura - kTopo - kBase;
  const auto x = [&](std::int64_t t) {
    // Clamping pins points outside the window to its left or right edge.
    const double f =
        static_cast<double>(std::clamp(t, DesdeMs, AteMs) - DesdeMs) / static_cast<double>(AteMs - DesdeMs);
    return kEsq + f * largura;
  };
  const auto y = [&](std::int64_t ms) {
    // SVG's y grows downward: 0 ms lands on the bottom edge at 360, and anything above teto is
    // drawn on the top edge at 40.
    return kTopo + altura - static_cast<double>(std::min(ms, teto)) / static_cast<double>(teto) * altura;
  };

  std::ostringstream s;
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kLargura << "\" height=\"" << kAltura
    << "\" viewBox=\"0 0 " << kLargura << " " << kAltura
    << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">\n"
    << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
    << "<text x=\"" << kEsq << "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" << Xml(Titulo)
    << "</text>\n";
  // Axes, grid and ticks.
  s << "<g stroke=\"#CCCCCC\" stroke-width=\"1\">\n";
  // Five grid lines at quarters of the plot height, matching the five tick labels below.
  for (int i = 0; i <= 4; ++i) {
    const double yy = kTopo + altura * i / 4;
    s << "<line x1=\"" << kEsq << "\" y1=\"" << Num(yy) << "\" x2=\"" << Num(kEsq + largura) << "\" y2=\""
      << Num(yy) << "\"/>\n";
  }
  s << "</g>\n<g fill=\"#333333\">\n";
  for (int i = 0; i <= 4; ++i) {
    // Labels count down from the top with integer division: teto 1000 gives 1000, 750, 500, 250,
    // 0; teto 5 gives 5, 3, 2, 1, 0.
    s << "<text x=\"" << kEsq - 6 << "\" y=\"" << Num(kTopo + altura * i / 4 + 4) << "\" text-anchor=\"end\">"
      << teto * (4 - i) / 4 << "</text>\n";
    const std::int64_t t = DesdeMs + (AteMs - DesdeMs) * i / 4;
    // MomentoBR gives "dd/mm/aaaa hh:mm:ss"; the first 16 characters drop the seconds.
    const std::string quando = MomentoBR(t).substr(0, 16);
    s << "<text x=\"" << Num(x(t)) << "\" y=\"" << Num(kTopo + altura + 18) << "\" text-anchor=\"middle\">"
      << Xml(quando) << "</text>\n";
  }
  s << "<text x=\"16\" y=\"" << Num(kTopo + altura / 2) << "\" transform=\"rotate(-90 16 "
    << Num(kTopo + altura / 2) << ")\" text-anchor=\"middle\">latência (ms)</text>\n</g>\n";
  s << "<rect x=\"" << kEsq << "\" y=\"" << kTopo << "\" width=\"" << Num(largura) << "\" height=\""
    << Num(altura) << "\" fill=\"none\" stroke=\"#666666\"/>\n";
  // One line per family over the checks that made a call; failures crossed in red.
  int legenda = 0;
  for (const auto& serie : Series) {
    const char* cor = CorDaFamilia(serie.Familia);
    s << "<g class=\"serie\" data-familia=\"" << Xml(NomeFamilia(serie.Familia))
      << "\">\n<polyline fill=\"none\" stroke=\"" << cor << "\" stroke-width=\"1.5\" points=\"";
    bool primeiro = true;
    for (const auto& p : serie.Pontos) {
      // Only calls have a duration worth drawing, so the line joins consecutive calls and skips
      // the rest.
      if (!p.Chamada) continue;
      s << (primeiro ? "" : " ") << Num(x(p.MomentoMs)) << "," << Num(y(p.DuracaoMs));
      primeiro = false;
    }
    s << "\"/>\n";
    for (const auto& p : serie.Pontos) {
      if (p.EmOperacao) continue;
      // A failure without a call has no duration, so its cross sits near the top of the plot.
      const double cx = x(p.MomentoMs), cy = p.Chamada ? y(p.DuracaoMs) : kTopo + 4.0;
      s << "<path class=\"falha\" d=\"M" << Num(cx - 4) << "," << Num(cy - 4) << " L" << Num(cx + 4) << ","
        << Num(cy + 4) << " M" << Num(cx - 4) << "," << Num(cy + 4) << " L" << Num(cx + 4) << ","
        << Num(cy - 4) << "\" stroke=\"#D62728\" stroke-width=\"2\"/>\n";
    }
    // Entries stack 20 px apart in the right margin, one per series drawn.
    const int ly = kTopo + 10 + legenda++ * 20;
    s << "<line x1=\"" << kLargura - kDir + 15 << "\" y1=\"" << ly << "\" x2=\"" << kLargura - kDir + 40
      << "\" y2=\"" << ly << "\" stroke=\"" << cor << "\" stroke-width=\"3\"/>\n<text x=\""
      << kLargura - kDir + 46 << "\" y=\"" << ly + 4 << "\">" << Xml(NomeFamilia(serie.Familia)) << " ("
      << serie.Pontos.size() << ", " << serie.Falhas() << " falhas)</text>\n</g>\n";
  }
  // The "falha" key goes under the last entry and is written even with no series.
  const int ly = kTopo + 10 + legenda * 20;
  s << "<path d=\"M" << kLargura - kDir + 23 << "," << ly - 4
    << " l8,8 m-8,0 l8,-8\" stroke=\"#D62728\" stroke-width=\"2\"/>\n"
    << "<text x=\"" << kLargura - kDir + 46 << "\" y=\"" << ly + 4 << "\">falha</text>\n";
  // With no series only the frame, axes and this message remain.
  if (Series.empty())
    s << "<text x=\"" << Num(kEsq + largura / 2) << "\" y=\"" << Num(kTopo + altura / 2)
      << "\" text-anchor=\"middle\" font-size=\"14\">Nenhuma verificação no período.</text>\n";
  s << "</svg>\n";
  return s.str();
}

}  // namespace quorel::historico
