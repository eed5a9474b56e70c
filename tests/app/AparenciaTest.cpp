// The window's pictures, colours, safe texts, version text and style sheet.

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "app/Aparencia.h"
#include "app/Versao.h"
#include "verificacao/TResultadoEtapa.h"

using namespace quorel;
using namespace quorel::app;

class AparenciaTest : public QObject {
  Q_OBJECT
 private slots:
  void Icones_data();
  void Icones();
  void Cores();
  void TextoSeguroSemControles_data();
  void TextoSeguroSemControles();
  void Versao_data();
  void Versao();
  void EstiloTemAsCoresDoDesenho();
};

// Each picture of the image list at both sizes: square, alpha, transparent corners, and the role's
// colour at a point of its body.
void AparenciaTest::Icones_data() {
  QTest::addColumn<int>("indice");
  QTest::addColumn<QString>("arquivo");
  QTest::addColumn<QString>("tom");
  // The row number is the picture's index in IconeDaLista; the file name gives
  // ":/icones/<name>.png" and its "@2x" pair.
  QTest::newRow("0 falha") << 0 << "falha"
                           << "vermelho";
  QTest::newRow("1 sucesso") << 1 << "sucesso"
                             << "verde";
  QTest::newRow("2 aguardando") << 2 << "aguardando"
                                << "amarelo";
  QTest::newRow("3 contingencia") << 3 << "contingencia"
                                  << "laranja";
}

void AparenciaTest::Icones() {
  QFETCH(int, indice);
  QFETCH(QString, arquivo);
  QFETCH(QString, tom);
  QVERIFY(!IconeDaLista(indice).isNull());
  for (int lado : {16, 32}) {
    const QImage img(QStringLiteral(":/icones/") + arquivo + (lado == 32 ? "@2x" : "") + ".png");
    QCOMPARE(img.size(), QSize(lado, lado));
    QVERIFY(img.hasAlphaChannel());
    // The top-left corner must be fully transparent.
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    // Left of the centre, below the highlight (the question mark sits in the middle).
    const QColor c = img.pixelColor(lado * 4 / 16, lado * 10 / 16);
    QVERIFY2(c.alpha() > 200, qPrintable(tom));
    // Each hue is checked by ratios and margins between channels, not by exact values.
    if (tom == "vermelho") QVERIFY(c.red() > 2 * c.green() && c.red() > 2 * c.blue());
    if (tom == "verde") QVERIFY(c.green() > c.red() + 40 && c.green() > c.blue() + 40);
    if (tom == "amarelo") QVERIFY(c.red() > 150 && c.green() > 120 && c.blue() < c.green() / 2);
    if (tom == "laranja") QVERIFY(c.red() > c.green() + 40 && c.green() > c.blue() + 20);
  }
  // Indices outside 0 to 3 give a null icon.
  QVERIFY(IconeDaLista(4).isNull());
  QVERIFY(IconeDaLista(-1).isNull());
}

void AparenciaTest::Cores() {
  QCOMPARE(CorDoToolkit(clRed), QColor(255, 0, 0));
  QCOMPARE(CorDoToolkit(clGreen), QColor(0, 128, 0));
  QCOMPARE(CorDoToolkit(clBlue), QColor(0, 0, 255));
  // 16111818 is 0xF5D8CA: the low byte 0xCA is red, then 0xD8 green and 0xF5 blue.
  QCOMPARE(CorDoToolkit(16111818), QColor(0xCA, 0xD8, 0xF5));  // 0x00BBGGRR
  // clWindowText gives an invalid colour instead of an RGB value.
  QVERIFY(!CorDoToolkit(clWindowText).isValid());
}

void AparenciaTest::TextoSeguroSemControles_data() {
  QTest::addColumn<QByteArray>("entrada");
  QTest::addColumn<int>("limite");
  QTest::addColumn<QString>("esperado");
  QTest::newRow("texto comum") << QByteArray("Serviço em Operação") << 100 << QString("Serviço em Operação");
  QTest::newRow("CR LF vira LF") << QByteArray("linha 1\r\nlinha 2\rlinha 3") << 100
                                 << QString("linha 1\nlinha 2\nlinha 3");
  // ESC and BEL each become a space while the printable "[31m" stays, so no escape sequence
  // survives.
  QTest::newRow("escape de terminal") << QByteArray("a\x1b[31mb\x07") << 100 << QString("a [31mb ");
  // The explicit length 5 keeps the NUL inside the array; tab and NUL both turn into spaces.
  QTest::newRow("tab e NUL") << QByteArray("a\tb\0c", 5) << 100 << QString("a b c");
  // The UTF-8 bytes of U+0085 and U+2028 each become one space.
  QTest::newRow("C1 e separador") << QByteArray(
                                         "a\xc2\x85"
                                         "b\xe2\x80\xa8"
                                         "c")
                                  << 100 << QString("a b c");
  // Markup is neither escaped nor stripped; it stays as plain text.
  QTest::newRow("marcação fica literal") << QByteArray("<b>x</b>") << 100 << QString("<b>x</b>");
  // With limit 3 the text keeps three characters and gains one ellipsis character.
  QTest::newRow("corte") << QByteArray("abcdef") << 3 << QString("abc") + QChar(0x2026);
}

void AparenciaTest::TextoSeguroSemControles() {
  QFETCH(QByteArray, entrada);
  QFETCH(int, limite);
  QFETCH(QString, esperado);
  // Passing std::string lets the embedded NUL and raw UTF-8 bytes reach TextoSeguro unchanged.
  QCOMPARE(TextoSeguro(entrada.toStdString(), limite), esperado);
}

void AparenciaTest::Versao_data() {
  QTest::addColumn<QString>("compilada");
  QTest::addColumn<QString>("esperada");
  QTest::newRow("quatro partes") << "2017.0.0.5"
                                 << "2017.0.0.5";
  // Fewer than four parts are padded with zeros.
  QTest::newRow("duas partes") << "1.2"
                               << "1.2.0.0";
  QTest::newRow("nenhuma") << ""
                           << "";
  // A part that is not a number makes the whole result empty.
  QTest::newRow("inválida") << "x.1"
                            << "";
}

void AparenciaTest::Versao() {
  QFETCH(QString, compilada);
  QFETCH(QString, esperada);
  QCOMPARE(VersaoDoPrograma(compilada.toLatin1().constData()), esperada);
  // Without an argument the program's own version must still come out non-empty.
  QVERIFY(!VersaoDoPrograma().isEmpty());
  // The version text must name each of the three libraries.
  QVERIFY(TextoVersao().contains("OpenSSL"));
  QVERIFY(TextoVersao().contains("libcurl"));
  QVERIFY(TextoVersao().contains("libxml2"));
}

void AparenciaTest::EstiloTemAsCoresDoDesenho() {
  const QString estilo = EstiloTabletLight();
  QVERIFY(!estilo.isEmpty());
  // ColorChecked 16111818, ColorHot 16117985, ColorMirrorDisabled 11974326, ColorDisabled 15921906.
  for (const char* cor : {"#CAD8F5", "#E1F0F5", "#B6B6B6", "#F2F2F2"})
    QVERIFY2(estilo.contains(QLatin1String(cor)), cor);
  QVERIFY(!estilo.contains(QLatin1Char('@')));  // every placeholder replaced
  // Qt parses it without complaint.
  QTest::failOnWarning(QRegularExpression(".*"));
  qApp->setStyleSheet(estilo);
  QPushButton botao("&Selecionar Certificado");
  // The object name lets selectors written for that button apply to it.
  botao.setObjectName("SelecionaCertificado");
  // Polishing applies the sheet to the button, which is when Qt parses it and would warn.
  botao.ensurePolished();
  // The application sheet is cleared so later tests in the process draw without it.
  qApp->setStyleSheet(QString());
}

QTEST_MAIN(AparenciaTest)
#include "AparenciaTest.moc"
