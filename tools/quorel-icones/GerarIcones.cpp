// Draws the four role pictures of the window's rows (red, green and yellow glossy balls; an orange
// disc with a white question mark) at 16 × 16 and 32 × 32 ("@2x") with alpha, as PNG files:
//   quorel-gerar-icones resources/icones
// The files are committed; run this again only to change the pictures.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// A glossy ball: a radial body lit from the upper left, a darker rim and a soft highlight on top.
void DesenharBola(QPainter& p, double lado, QColor base) {
  const QRectF corpo(0.5, 0.5, lado - 1, lado - 1);
  QRadialGradient luz(corpo.center().x() - lado * 0.18, corpo.center().y() - lado * 0.2, lado * 0.7);
  luz.setColorAt(0.0, base.lighter(150));
  luz.setColorAt(0.55, base);
  luz.setColorAt(1.0, base.darker(170));
  p.setPen(QPen(base.darker(200), lado / 16.0));
  p.setBrush(luz);
  p.drawEllipse(corpo.adjusted(lado / 32.0, lado / 32.0, -lado / 32.0, -lado / 32.0));

  const QRectF brilho(lado * 0.22, lado * 0.08, lado * 0.56, lado * 0.38);
  QLinearGradient reflexo(brilho.topLeft(), brilho.bottomLeft());
  reflexo.setColorAt(0.0, QColor(255, 255, 255, 220));
  reflexo.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(reflexo);
  p.drawEllipse(brilho);
}

// An orange disc with a white question mark drawn as strokes (no font needed).
void DesenharInterrogacao(QPainter& p, double lado) {
  const QColor laranja(0xF2, 0x8C, 0x1C);
  const QRectF corpo(0.5, 0.5, lado - 1, lado - 1);
  QRadialGradient luz(corpo.center().x() - lado * 0.15, corpo.center().y() - lado * 0.15, lado * 0.7);
  luz.setColorAt(0.0, laranja.lighter(130));
  luz.setColorAt(1.0, laranja.darker(130));
  p.setPen(QPen(laranja.darker(170), lado / 16.0));
  p.setBrush(luz);
  p.drawEllipse(corpo.adjusted(lado / 32.0, lado / 32.0, -lado / 32.0, -lado / 32.0));

  const double u = lado / 16.0;
  QPen traco(Qt::white, 1.9 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(traco);
  p.setBrush(Qt::NoBrush);
  QPainterPath gancho;
  gancho.moveTo(5.6 * u, 6.0 * u);
  gancho.arcTo(QRectF(5.6 * u, 3.2 * u, 4.8 * u, 4.6 * u), 180, -230);
  gancho.lineTo(8.0 * u, 9.6 * u);
  p.drawPath(gancho);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8.0 * u, 12.3 * u), 1.15 * u, 1.15 * u);
}

bool Gravar(const QString& pasta, const QString& nome, int lado, int papel) {
  QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (papel) {
      case 0:
        DesenharBola(p, lado, QColor(0xD9, 0x1E, 0x18));
        break;
      case 1:
        DesenharBola(p, lado, QColor(0x2E, 0xA0, 0x2E));
        break;
      case 2:
        DesenharBola(p, lado, QColor(0xF0, 0xC4, 0x1B));
        break;
      default:
        DesenharInterrogacao(p, lado);
        break;
    }
  }
  const QString arquivo = pasta + "/" + nome + (lado > 16 ? "@2x" : "") + ".png";
  if (!img.convertToFormat(QImage::Format_ARGB32).save(arquivo, "PNG")) {
    std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s PASTA\n", argv[0]);
    return 2;
  }
  const QString pasta = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(pasta);
  // The image list's order: 0 failure, 1 success, 2 waiting, 3 contingency.
  const char* nomes[] = {"falha", "sucesso", "aguardando", "contingencia"};
  for (int papel = 0; papel < 4; ++papel) {
    for (int lado : {16, 32}) {
      if (!Gravar(pasta, nomes[papel], lado, papel)) return 1;
    }
  }
  return 0;
}
