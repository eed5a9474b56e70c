// quorel: the status console window. Can this machine issue electronic fiscal documents right now?
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "app/Aparencia.h"
#include "app/JanelaPrincipal.h"
#include "app/Versao.h"
#include "security/ProtecaoProcesso.h"

int main(int argc, char** argv) {
  try {
    quorel::DesligarDespejoDeMemoria();  // before any password or PIN is typed
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorel: %s\n", e.what());
    return 2;
  }
  // --version answers without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::fputs(quorel::app::TextoVersao().toUtf8().constData(), stdout);
      return 0;
    }
  }

  QApplication app(argc, argv);
  // The application title: the product's name.
  QApplication::setApplicationName(QStringLiteral("Quorel"));
  QApplication::setApplicationVersion(quorel::app::VersaoDoPrograma());

  QCommandLineParser linha;
  linha.setApplicationDescription(QStringLiteral("Quorel: status dos serviços da SEFAZ por UF"));
  linha.addHelpOption();
  linha.addOption({QStringLiteral("version"), QStringLiteral("Mostra a versão e as bibliotecas em uso.")});
  const QCommandLineOption servicos(
      QStringLiteral("servicos"),
      QStringLiteral("Arquivo INI que substitui as tabelas de endereços embutidas."),
      QStringLiteral("arquivo.ini"));
  linha.addOption(servicos);
  const QCommandLineOption semHistorico(QStringLiteral("sem-historico"),
                                        QStringLiteral("Não grava as verificações no histórico."));
  linha.addOption(semHistorico);
  const QCommandLineOption historico(
      QStringLiteral("historico"),
      QStringLiteral("Arquivo do histórico (padrão $XDG_DATA_HOME/quorel/historico.sqlite)."),
      QStringLiteral("arquivo"));
  linha.addOption(historico);
  linha.process(app);

  // The style "Tablet Light"; when it cannot be applied Qt's warning is printed and the default look stays.
  const QString estilo = quorel::app::EstiloTabletLight();
  if (!estilo.isEmpty()) app.setStyleSheet(estilo);

  quorel::app::TOpcoesJanela opcoes;
  if (linha.isSet(servicos))
    opcoes.IniServicos = std::filesystem::absolute(linha.value(servicos).toStdString());
  opcoes.SemHistorico = linha.isSet(semHistorico);
  if (linha.isSet(historico))
    opcoes.ArquivoHistorico = std::filesystem::absolute(linha.value(historico).toStdString());
  quorel::app::TJanelaPrincipal janela(opcoes);
  janela.show();
  return app.exec();
}
