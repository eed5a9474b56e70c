#pragma once
// quorel-status historico --grafico: the history's picture written to a file, with no display. The
// picture is drawn once as SVG (historico/SeriesHistorico: plain text, no toolkit, the same on every
// machine); a .png is that same SVG rasterised by librsvg and cairo. The file is replaced whole.

#include <string>

namespace quorel::cli {

// Writes `svg` to `arquivo` as SVG or PNG by its extension (.svg, .png; letter case ignored). Raises
// EArgumento for another extension, a document librsvg cannot read, or a file that cannot be written.
void GravarGrafico(const std::string& arquivo, const std::string& svg);

}  // namespace quorel::cli
