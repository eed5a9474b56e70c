#include "app/Aparencia.h"

#include <QFile>
#include <QtGlobal>

// The resources live in a static library: registering them by hand keeps the linker from dropping them.
static int RegistrarRecursosQuorel() {
  Q_INIT_RESOURCE(quorel);
  return 1;
}

namespace quorel::app {

namespace {
void GarantirRecursos() {
  [[maybe_unused]] static const int registrados = RegistrarRecursosQuorel();
}
}  // namespace

QIcon IconeDaLista(int indice) {
  GarantirRecursos();
  static const char* const kArquivos[] = {":/icones/falha.png", ":/icones/sucesso.png",
                                          ":/icones/aguardando.png", ":/icones/contingencia.png"};
  if (indice < 0 || indice > 3) return {};
  return QIcon(kArquivos[indice]);  // picks the "@2x" file on high-DPI screens
}

QColor CorDoToolkit(std::uint32_t cor) {
  if (cor & 0xFF000000u) return {};
  return QColor(static_cast<int>(cor & 0xFF), static_cast<int>((cor >> 8) & 0xFF),
                static_cast<int>((cor >> 16) & 0xFF));
}

QString TextoSeguro(const std::string& texto, int Limite) {
  QString s = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if (u == '\n') continue;
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
  }
  if (s.size() > Limite) s = s.left(Limite) + QChar(0x2026);
  return s;
}

QString EstiloTabletLight() {
  GarantirRecursos();
  QFile f(QStringLiteral(":/estilos/Tablet Light.qss"));
  if (!f.open(QIODevice::ReadOnly)) {
    qWarning("Estilo \"Tablet Light\" não pôde ser aplicado: %s", qPrintable(f.errorString()));
    return {};
  }
  return QString::fromUtf8(f.readAll());
}

}  // namespace quorel::app
