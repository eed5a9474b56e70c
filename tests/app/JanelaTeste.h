#pragma once
// What the window tests share: a temporary home for the store and the settings, the window built
// with a test presenter, and a way to act on a modal dialog once it is up.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/JanelaPrincipal.h"
#include "tests/app/ApresentadorTeste.h"

namespace quorel::teste {

inline const std::string kPki = QUOREL_PKI_DIR;
inline const std::string kSenhaPki = "senha123";
inline const std::string kSerieCliente = "00A1B2C3D4E5F60718293A4B5C6D7E8F";

// A temporary folder standing in for the user's data and config folders, with no tokens.
class TCasaTemporaria {
 public:
  TCasaTemporaria() {
    ::setenv("XDG_DATA_HOME", (Caminho() + "/dados").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Caminho() + "/config").c_str(), 1);
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
  }
  std::string Caminho() const { return FPasta.path().toStdString(); }

 private:
  QTemporaryDir FPasta;
};

// Runs `acao` once on the first modal widget of type T that comes up (polling the event loop, so it
// works from inside the dialog's own exec); gives up after `ms`.
template <class T>
void QuandoAparecer(std::function<void(T*)> acao, int ms = 10000) {
  auto* relogio = new QTimer;
  auto inicio = std::make_shared<QElapsedTimer>();
  inicio->start();
  relogio->setInterval(20);
  QObject::connect(relogio, &QTimer::timeout, [relogio, acao, inicio, ms] {
    if (T* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      relogio->stop();
      relogio->deleteLater();
      acao(w);
      // A failed check returns early: never leave the modal widget open behind it.
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    } else if (inicio->elapsed() > ms) {
      relogio->stop();
      relogio->deleteLater();
    }
  });
  relogio->start();
}

}  // namespace quorel::teste
