#include "app/Aparencia.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include "xml/Fuso.h"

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
  static const char* const kArquivos[kNumIcones] = {
      ":/icones/falha.png",        ":/icones/sucesso.png",       ":/icones/aguardando.png",
      ":/icones/contingencia.png", ":/icones/naoconsultado.png", ":/icones/atencao.png"};
  if (indice < 0 || indice >= kNumIcones) return {};
  return QIcon(kArquivos[indice]);  // picks the "@2x" file on high-DPI screens
}

QString NomeDoIcone(int indice) {
  switch (indice) {
    case kIconeFalha:
      return QStringLiteral("falha");
    case kIconeSucesso:
      return QStringLiteral("em operação");
    case kIconeAguardando:
      return QStringLiteral("aguardando");
    case kIconeContingencia:
      return QStringLiteral("contingência");
    case kIconeNaoConsultado:
      return QStringLiteral("não consultado");
    case kIconeAtencao:
      return QStringLiteral("atenção");
    default:
      return QStringLiteral("sem consulta");
  }
}

int IconeDoDesfecho(TDesfecho d) noexcept {
  switch (d) {
    case TDesfecho::deSucesso:
      return kIconeSucesso;
    case TDesfecho::deFalha:
    case TDesfecho::deImpossivelVerificar:
    case TDesfecho::deNaoAtendida:
    case TDesfecho::deErro:
      return kIconeFalha;
    case TDesfecho::deContingencia:
      return kIconeContingencia;
    case TDesfecho::deAguardando:
    case TDesfecho::deVerificando:
    case TDesfecho::deNaoSelecionada:
      break;
  }
  return kIconeAguardando;
}

std::optional<std::uint32_t> CorDoDesfecho(TDesfecho d) noexcept {
  switch (d) {
    case TDesfecho::deSucesso:
      return clGreen;
    case TDesfecho::deFalha:
    case TDesfecho::deImpossivelVerificar:
    case TDesfecho::deErro:
      return kCorFalha;
    case TDesfecho::deVerificando:
    case TDesfecho::deContingencia:
    case TDesfecho::deNaoAtendida:
      return clBlue;
    case TDesfecho::deAguardando:
    case TDesfecho::deNaoSelecionada:
      break;
  }
  return std::nullopt;
}

TSinalCelula SinalDaCelula(TEstadoCelula e, int cStat, bool AnteriorARodada) noexcept {
  switch (e) {
    case TEstadoCelula::ecEmOperacao:
      return AnteriorARodada ? TSinalCelula::scAtencao : TSinalCelula::scEmOperacao;
    case TEstadoCelula::ecFalha:
      return cStat == 108 || AnteriorARodada ? TSinalCelula::scAtencao : TSinalCelula::scFalha;
    case TEstadoCelula::ecErro:
      return AnteriorARodada ? TSinalCelula::scAtencao : TSinalCelula::scFalha;
    case TEstadoCelula::ecNaoAtendida:
    case TEstadoCelula::ecContingencia:
    case TEstadoCelula::ecImpossivel:
    case TEstadoCelula::ecAdiada:
      return TSinalCelula::scNaoConsultada;
    case TEstadoCelula::ecNaoSelecionada:
      break;
  }
  return TSinalCelula::scNenhum;
}

int IconeDoSinal(TSinalCelula s) noexcept {
  switch (s) {
    case TSinalCelula::scEmOperacao:
      return kIconeSucesso;
    case TSinalCelula::scAtencao:
      return kIconeAtencao;
    case TSinalCelula::scFalha:
      return kIconeFalha;
    case TSinalCelula::scNaoConsultada:
      return kIconeNaoConsultado;
    case TSinalCelula::scNenhum:
      break;
  }
  return -1;
}

QColor CorDoSinal(TSinalCelula s) {
  switch (s) {
    case TSinalCelula::scEmOperacao:
      return QColor(0x23, 0x8C, 0x23, 45);
    case TSinalCelula::scAtencao:
      return QColor(0xF5, 0xB0, 0x00, 60);
    case TSinalCelula::scFalha:
      return QColor(0xC8, 0x1E, 0x18, 45);
    case TSinalCelula::scNaoConsultada:
      return QColor(0x9A, 0x9A, 0x9A, 45);
    case TSinalCelula::scNenhum:
      break;
  }
  return {};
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

QString JuntarLinhas(std::initializer_list<QString> partes) {
  QString s;
  for (const QString& p : partes) {
    if (p.isEmpty()) continue;
    if (!s.isEmpty()) s += QLatin1Char('\n');
    s += p;
  }
  return s;
}

QString TextoDaResposta(const TRetornoStatus* r, std::int64_t DuracaoMs, const TDiagnostico& d,
                        const std::string& Erro) {
  QString s;
  if (r) {
    s = JuntarLinhas(
        {r->cStat ? QStringLiteral("cStat: %1").arg(r->cStat) : QString(),
         r->xMotivo.empty() ? QString() : QStringLiteral("xMotivo: ") + TextoSeguro(r->xMotivo, 300),
         r->tMed ? QStringLiteral("Tempo médio: %1 s").arg(r->tMed) : QString(),
         r->dhRecbto.Vazia() ? QString()
                             : QStringLiteral("Recebido em: ") +
                                   QString::fromStdString(DataHoraBR(r->dhRecbto, "DD/MM/YYYY hh:nn:ss")),
         QStringLiteral("Duração: %1 ms").arg(DuracaoMs),
         r->URL.empty() ? QString() : QStringLiteral("URL: ") + TextoSeguro(r->URL, 300)});
  }
  if (d.Falhou()) {
    // The diagnosis names its layer first ("Handshake TLS: ...").
    s = JuntarLinhas({s, QStringLiteral("Falha — ") + TextoSeguro(d.Texto, 400)});
  } else if (!Erro.empty()) {
    s = JuntarLinhas({s, QStringLiteral("Erro: ") + TextoSeguro(Erro, 400)});
  }
  return s;
}

QString QuebrarLinhas(const QString& texto, int Largura) {
  QStringList saida;
  for (const QString& linha : texto.split(QLatin1Char('\n'))) {
    QString atual;
    for (const QString& palavra : linha.split(QLatin1Char(' '))) {
      if (!atual.isEmpty() && atual.size() + 1 + palavra.size() > Largura) {
        saida << atual;
        atual.clear();
      }
      atual += (atual.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
    }
    saida << atual;
  }
  return saida.join(QLatin1Char('\n'));
}

QString ComoDica(const QString& texto) {
  if (texto.isEmpty()) return {};
  return QStringLiteral("<p style='white-space:pre'>") +
         QuebrarLinhas(texto, kLarguraDica).toHtmlEscaped().replace(QLatin1Char('\n'), "<br>") +
         QStringLiteral("</p>");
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
