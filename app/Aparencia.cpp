/*
 * Maps verification outcomes and panorama cell states to image-list icons and toolkit colours,
 * converts those colours to QColor, and turns outside text into bounded plain text or escaped
 * tooltips. The icons and the style sheet come from Qt resources in a static library, so both
 * entry points first make sure the resources are registered. TextoDaResposta builds a status
 * answer's lines with TextoSeguro and JuntarLinhas.
 */
#include "app/Aparencia.h"

#include <QFile>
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
  // A function-local static is initialized once, and C++ makes that initialization thread-safe, so
  // the resources are registered a single time.
  [[maybe_unused]] static const int registrados = RegistrarRecursosQuorel();
}
}  // namespace

QIcon IconeDaLista(int indice) {
  GarantirRecursos();
  static const char* const kArquivos[] = {":/icones/falha.png", ":/icones/sucesso.png",
                                          ":/icones/aguardando.png", ":/icones/contingencia.png"};
  // Any index outside 0..3 gives a null icon instead of reading past the table.
  if (indice < 0 || indice > 3) return {};
  return QIcon(kArquivos[indice]);  // picks the "@2x" file on high-DPI screens
}

// Every state that is neither a result nor a failure shows the yellow "waiting" ball.
int IconeDoDesfecho(TDesfecho d) noexcept {
  switch (d) {
    case TDesfecho::deSucesso:
      return kIconeSucesso;
    case TDesfecho::deFalha:
    case TDesfecho::deImpossivelVerificar:
    case TDesfecho::deNaoAtendida:
      return kIconeFalha;
    case TDesfecho::deContingencia:
      return kIconeContingencia;
    case TDesfecho::deAguardando:
    case TDesfecho::deVerificando:
    case TDesfecho::deErro:  // a check that raised keeps what it showed under way
    case TDesfecho::deNaoSelecionada:
      break;
  }
  return kIconeAguardando;
}

// nullopt means "leave the row's current colour alone"; only waiting and left-out rows give it.
std::optional<std::uint32_t> CorDoDesfecho(TDesfecho d) noexcept {
  switch (d) {
    case TDesfecho::deSucesso:
      return clGreen;
    case TDesfecho::deFalha:
    case TDesfecho::deImpossivelVerificar:
      return clRed;
    case TDesfecho::deVerificando:
    case TDesfecho::deErro:
    case TDesfecho::deContingencia:
    case TDesfecho::deNaoAtendida:
      return clBlue;
    case TDesfecho::deAguardando:
    case TDesfecho::deNaoSelecionada:
      break;
  }
  return std::nullopt;
}

// -1 tells the view that a left-out cell shows no picture.
int IconeDaCelula(TEstadoCelula e) noexcept {
  switch (e) {
    case TEstadoCelula::ecEmOperacao:
      return kIconeSucesso;
    case TEstadoCelula::ecFalha:
    case TEstadoCelula::ecErro:
    case TEstadoCelula::ecNaoAtendida:
    case TEstadoCelula::ecImpossivel:
      return kIconeFalha;
    case TEstadoCelula::ecContingencia:
      return kIconeContingencia;
    case TEstadoCelula::ecAdiada:
      return kIconeAguardando;
    case TEstadoCelula::ecNaoSelecionada:
      break;
  }
  return -1;
}

// A left-out cell gets clWindowText, which CorDoToolkit turns into "the palette's colour".
std::uint32_t CorDaCelula(TEstadoCelula e) noexcept {
  switch (e) {
    case TEstadoCelula::ecEmOperacao:
      return clGreen;
    case TEstadoCelula::ecFalha:
    case TEstadoCelula::ecErro:
    case TEstadoCelula::ecImpossivel:
      return clRed;
    case TEstadoCelula::ecNaoAtendida:
    case TEstadoCelula::ecContingencia:
    case TEstadoCelula::ecAdiada:
      return clBlue;
    case TEstadoCelula::ecNaoSelecionada:
      break;
  }
  return clWindowText;
}

QColor CorDoToolkit(std::uint32_t cor) {
  // A set high byte marks a system colour: clWindowText (0xFF000008) gives an invalid QColor.
  // clRed (0x0000FF) gives R=255, G=0, B=0.
  if (cor & 0xFF000000u) return {};
  return QColor(static_cast<int>(cor & 0xFF), static_cast<int>((cor >> 8) & 0xFF),
                static_cast<int>((cor >> 16) & 0xFF));
}

QString TextoSeguro(const std::string& texto, int Limite) {
  QString s = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
  // CR LF is replaced first, so it becomes a single LF and not two.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if (u == '\n') continue;
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
  }
  // Size counts UTF-16 units. For example, with Limite 300 a 350-unit text becomes 300 units plus
  // "…", 301 in all.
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

// With no reply (null r) only the failure or error line remains. A zero cStat or tMed, an empty
// xMotivo or URL, and an empty dhRecbto are left out.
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
  // A failed diagnostic takes precedence over Erro; the error text shows only when the diagnostic
  // did not fail.
  if (d.Falhou()) {
    s = JuntarLinhas({s, QStringLiteral("Falha (") +
                             QString::fromUtf8(DescricaoCamada(d.Camada).data(),
                                               static_cast<qsizetype>(DescricaoCamada(d.Camada).size())) +
                             QStringLiteral("): ") + TextoSeguro(d.Texto, 400)});
  } else if (!Erro.empty()) {
    s = JuntarLinhas({s, QStringLiteral("Erro: ") + TextoSeguro(Erro, 400)});
  }
  return s;
}

QString ComoDica(const QString& texto) {
  if (texto.isEmpty()) return {};
  // Escaping comes before the LF-to-<br> swap, so only the inserted breaks are markup;
  // white-space:pre keeps the spacing.
  return QStringLiteral("<p style='white-space:pre'>") +
         texto.toHtmlEscaped().replace(QLatin1Char('\n'), "<br>") + QStringLiteral("</p>");
}

QString EstiloTabletLight() {
  GarantirRecursos();
  QFile f(QStringLiteral(":/estilos/Tablet Light.qss"));
  // A missing or unreadable resource gives an empty sheet, so the caller keeps Qt's default look.
  if (!f.open(QIODevice::ReadOnly)) {
    qWarning("Estilo \"Tablet Light\" não pôde ser aplicado: %s", qPrintable(f.errorString()));
    return {};
  }
  return QString::fromUtf8(f.readAll());
}

}  // namespace quorel::app
