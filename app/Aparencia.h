#pragma once
// How the chain's outcomes look in the window: the image list's pictures, the toolkit colours as Qt
// colours, and text from outside made safe to show.

#include <QColor>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "verificacao/TPanorama.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel::app {

// The window toolkit's colour values, 0x00BBGGRR, and the system colour the rows are designed with.
inline constexpr std::uint32_t clBlue = 0xFF0000;
inline constexpr std::uint32_t clGreen = 0x008000;
inline constexpr std::uint32_t clRed = 0x0000FF;
inline constexpr std::uint32_t clWindowText = 0xFF000008;

// Indices into the window's image list.
inline constexpr int kIconeFalha = 0;         // red ball
inline constexpr int kIconeSucesso = 1;       // green ball
inline constexpr int kIconeAguardando = 2;    // yellow ball: waiting or under way
inline constexpr int kIconeContingencia = 3;  // orange disc with a question mark

// How a row shows its outcome: the picture, and the text colour (clWindowText for the palette's).
// A reset (waiting, left out) keeps the colour the row has: the designed labels are never recoloured
// by a reset. Never raise.
int IconeDoDesfecho(TDesfecho d) noexcept;
std::optional<std::uint32_t> CorDoDesfecho(TDesfecho d) noexcept;
// A panorama cell: its picture (-1: none, the cell was left out) and colour.
int IconeDaCelula(TEstadoCelula e) noexcept;
std::uint32_t CorDaCelula(TEstadoCelula e) noexcept;

// Image N of the window's image list (0 red ball, 1 green ball, 2 yellow ball, 3 orange disc with a
// question mark), 16 × 16 with a 32 × 32 form for high-DPI screens. Another index: a null icon.
QIcon IconeDaLista(int indice);

// A program text (a name from a table, UTF-8) as a QString.
inline QString DeTexto(std::string_view v) {
  return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

// A toolkit colour (0x00BBGGRR); clWindowText and other system colours give an invalid QColor,
// meaning "the palette's text colour".
QColor CorDoToolkit(std::uint32_t cor);

// UTF-8 text from a server, a file or an exception, fit for a plain-text label or box: control
// characters other than line breaks become spaces, CR LF and CR become LF, and more than Limite
// characters are cut with "…".
QString TextoSeguro(const std::string& texto, int Limite = 2000);

// Lines joined by LF, empty ones left out.
QString JuntarLinhas(std::initializer_list<QString> partes);
// What a status call answered, one fact a line: cStat, xMotivo, tMed, dhRecbto, duration, URL (when
// a reply came), then the failing layer or the error. Plain text.
QString TextoDaResposta(const TRetornoStatus* Retorno, std::int64_t DuracaoMs,
                        const TDiagnostico& Diagnostico, const std::string& Erro);
// Plain text as a tooltip: escaped, so a reply's markup never renders; empty stays empty.
QString ComoDica(const QString& texto);

// The style sheet "Tablet Light" carried as a resource; empty when it cannot be read (Qt's warning
// is then printed and the default look stays).
QString EstiloTabletLight();

}  // namespace quorel::app
