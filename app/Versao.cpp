/*
 * Normalizes the compiled-in project version to four dotted numbers and builds the --version text,
 * adding the Qt runtime version as its last line.
 */
#include "app/Versao.h"

#include <QStringList>
#include <QtGlobal>

#include "verificacao/VersaoQuorel.h"

namespace quorel::app {

QString VersaoDoPrograma(const char* compilada) {
  const QStringList partes = QString::fromLatin1(compilada ? compilada : "").split(QLatin1Char('.'));
  // A null or empty input splits into one empty part and gives an empty result.
  if (partes.isEmpty() || partes.front().isEmpty()) return {};
  int numeros[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < partes.size(); ++i) {
    bool ok = false;
    const int n = partes[i].toInt(&ok);
    if (!ok || n < 0) return {};
    numeros[i] = n;
  }
  return QStringLiteral("%1.%2.%3.%4").arg(numeros[0]).arg(numeros[1]).arg(numeros[2]).arg(numeros[3]);
}

QString VersaoDoPrograma() {
  return VersaoDoPrograma(VersaoDoProjeto().c_str());
}

QString TextoVersao() {
  QString s = QString::fromStdString(quorel::TextoVersao("quorel"));
  s += QStringLiteral("Qt ") + QLatin1String(qVersion()) + QLatin1Char('\n');
  return s;
}

}  // namespace quorel::app
