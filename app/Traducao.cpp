/*
 * Makes Brazilian Portuguese the default locale, then loads Qt's qtbase translation for it from
 * Qt's translations folder. The locale change stays even when loading fails; on success the
 * application becomes the translator's owner before it is installed.
 */
#include "app/Traducao.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace quorel::app {

bool InstalarTraducaoQt(QCoreApplication& Aplicacao) {
  const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
  QLocale::setDefault(brasil);
  auto traducao = std::make_unique<QTranslator>();
  if (!traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  traducao->setParent(&Aplicacao);  // the application owns it from here
  return QCoreApplication::installTranslator(traducao.release());
}

}  // namespace quorel::app
