#pragma once
// Qt's own dialogs and buttons — the file chooser, "OK"/"Cancelar" of the boxes and prompts — in
// Brazilian Portuguese, from the translations the distribution ships with Qt (qt6-translations-l10n),
// and the Brazilian locale for dates and numbers.

class QCoreApplication;

namespace quorel::app {

// Installs the translator on the application (which owns it). False when the translation file is not
// there: Qt's texts then stay in English and nothing else changes.
bool InstalarTraducaoQt(QCoreApplication& Aplicacao);

}  // namespace quorel::app
