#pragma once
// How the chain's outcomes look in the window: the image list's pictures, the toolkit colours as Qt
// colours, and text from outside made safe to show.

#include <QColor>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "verificacao/TResultadoEtapa.h"

namespace quorel::app {

// Image N of the window's image list (0 red ball, 1 green ball, 2 yellow ball, 3 orange disc with a
// question mark), 16 × 16 with a 32 × 32 form for high-DPI screens. Another index: a null icon.
QIcon IconeDaLista(int indice);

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
