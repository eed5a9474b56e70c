// Draws the role pictures of the window's rows and Panorama cells at 16 × 16 and 32 × 32 ("@2x") with
// alpha, as PNG files:
//   quorel-gerar-icones resources/icones
// Each role has a shape as well as a colour, so that no one needs the colour to tell them apart: a
// red disc with a cross (failure), a green one with a tick (success), a yellow one with a clock
// (waiting or under way), an orange one with a question mark (contingency), a grey one with a dash
// (not asked) and an amber one with an exclamation mark (an answer that needs attention: paralysed
// for a moment, or older than the round). The files are committed; run this again only to change the
// pictures.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// A glossy disc: a radial body lit from the upper left, a darker rim and a soft highlight on top.
void DesenharDisco(QPainter& p, double lado, QColor base) {
  const QRectF corpo(0.5, 0.5, lado - 1, lado - 1);
  QRadialGradient luz(corpo.center().x() - lado * 0.18, corpo.center().y() - lado * 0.2, lado * 0.7);
  luz.setColorAt(0.0, base.lighter(135));
  luz.setColorAt(0.6, base);
  luz.setColorAt(1.0, base.darker(150));
  p.setPen(QPen(base.darker(200), lado / 16.0));
  p.setBrush(luz);
  p.drawEllipse(corpo.adjusted(lado / 32.0, lado / 32.0, -lado / 32.0, -lado / 32.0));

  const QRectF brilho(lado * 0.26, lado * 0.07, lado * 0.48, lado * 0.22);
  QLinearGradient reflexo(brilho.topLeft(), brilho.bottomLeft());
  reflexo.setColorAt(0.0, QColor(255, 255, 255, 150));
  reflexo.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(reflexo);
  p.drawEllipse(brilho);
}

// The symbol's strokes, on a 16-unit grid.
QPen Traco(double u, QColor cor, double largura = 2.0) {
  return QPen(cor, largura * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Cruz(QPainter& p, double u, QColor cor) {
  p.setPen(Traco(u, cor, 2.2));
  p.drawLine(QPointF(5.2 * u, 5.2 * u), QPointF(10.8 * u, 10.8 * u));
  p.drawLine(QPointF(10.8 * u, 5.2 * u), QPointF(5.2 * u, 10.8 * u));
}

void Visto(QPainter& p, double u, QColor cor) {
  p.setPen(Traco(u, cor, 2.2));
  p.setBrush(Qt::NoBrush);
  QPainterPath v;
  v.moveTo(4.6 * u, 8.4 * u);
  v.lineTo(7.0 * u, 10.9 * u);
  v.lineTo(11.6 * u, 5.3 * u);
  p.drawPath(v);
}

void Relogio(QPainter& p, double u, QColor cor) {
  p.setPen(Traco(u, cor, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(8 * u, 8 * u), 4.6 * u, 4.6 * u);
  p.setPen(Traco(u, cor, 1.5));
  p.drawLine(QPointF(8 * u, 8 * u), QPointF(8 * u, 4.9 * u));
  p.drawLine(QPointF(8 * u, 8 * u), QPointF(10.4 * u, 9.2 * u));
}

void Interrogacao(QPainter& p, double u, QColor cor) {
  p.setPen(Traco(u, cor, 1.9));
  p.setBrush(Qt::NoBrush);
  QPainterPath gancho;
  gancho.moveTo(5.6 * u, 6.0 * u);
  gancho.arcTo(QRectF(5.6 * u, 3.2 * u, 4.8 * u, 4.6 * u), 180, -230);
  gancho.lineTo(8.0 * u, 9.6 * u);
  p.drawPath(gancho);
  p.setPen(Qt::NoPen);
  p.setBrush(cor);
  p.drawEllipse(QPointF(8.0 * u, 12.3 * u), 1.15 * u, 1.15 * u);
}

void Risco(QPainter& p, double u, QColor cor) {
  p.setPen(Traco(u, cor, 2.4));
  p.drawLine(QPointF(4.8 * u, 8 * u), QPointF(11.2 * u, 8 * u));
}

void Exclamacao(QPainter& p, double u, QColor cor) {
  p.setPen(Traco(u, cor, 2.2));
  p.drawLine(QPointF(8 * u, 3.8 * u), QPointF(8 * u, 9.2 * u));
  p.setPen(Qt::NoPen);
  p.setBrush(cor);
  p.drawEllipse(QPointF(8.0 * u, 12.2 * u), 1.2 * u, 1.2 * u);
}

struct TPapel {
  const char* Nome;
  QColor Cor;
  std::function<void(QPainter&, double, QColor)> Simbolo;
  QColor CorSimbolo;
};

bool Gravar(const QString& pasta, const TPapel& papel, int lado) {
  QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DesenharDisco(p, lado, papel.Cor);
    papel.Simbolo(p, lado / 16.0, papel.CorSimbolo);
  }
  const QString arquivo = pasta + "/" + papel.Nome + (lado > 16 ? "@2x" : "") + ".png";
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
  const QColor branco(Qt::white), escuro(0x4A, 0x36, 0x00);
  // The image list's order: 0 failure, 1 success, 2 waiting, 3 contingency, 4 not asked, 5 attention.
  const TPapel papeis[] = {
      {"falha", QColor(0xC8, 0x1E, 0x18), Cruz, branco},
      {"sucesso", QColor(0x23, 0x8C, 0x23), Visto, branco},
      {"aguardando", QColor(0xF0, 0xC4, 0x1B), Relogio, escuro},
      {"contingencia", QColor(0xF2, 0x8C, 0x1C), Interrogacao, branco},
      {"naoconsultado", QColor(0x9A, 0x9A, 0x9A), Risco, branco},
      {"atencao", QColor(0xF5, 0xB0, 0x00), Exclamacao, escuro},
  };
  for (const TPapel& papel : papeis) {
    for (int lado : {16, 32}) {
      if (!Gravar(pasta, papel, lado)) return 1;
    }
  }
  return 0;
}
