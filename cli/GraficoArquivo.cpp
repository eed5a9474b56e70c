/*
 * Writes a chart given as SVG text to a file, as is for .svg or rasterized for .png. For PNG, the
 * librsvg and cairo functions are looked up once from a library opened at run time, into a table
 * held in a function-local static. Every call, and every owner's deleter, goes through that table.
 * Png parses the SVG into a handle, makes an ARGB32 image surface of the SVG's intrinsic pixel
 * size, renders onto it, and streams the encoded bytes into a string. Each failure becomes an
 * EArgumento whose message starts with "Gráfico:", and the file is written atomically with mode
 * 0644.
 */
#include "cli/GraficoArquivo.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli/OpcoesLinha.h"
#include "security/BibliotecaDinamica.h"
#include "security/DonoC.h"
#include "xml/ArquivoAtomico.h"

namespace quorel::cli {

namespace {

// librsvg brings cairo, pango, fontconfig and glib: some forty shared objects every status call would
// load at start-up for a picture few runs ask for. It is opened only when a PNG is asked, and stays
// loaded (GObject registers types that cannot be unloaded).
struct TRsvg {
  decltype(&rsvg_handle_new_from_data) NovoDeDados;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) TamanhoEmPixels;
  decltype(&rsvg_handle_render_document) Desenhar;
  decltype(&g_object_unref) LiberarObjeto;
  decltype(&g_error_free) LiberarErro;
  decltype(&cairo_image_surface_create) NovaSuperficie;
  decltype(&cairo_surface_status) EstadoSuperficie;
  decltype(&cairo_surface_destroy) LiberarSuperficie;
  decltype(&cairo_surface_write_to_png_stream) GravarPng;
  decltype(&cairo_create) NovoContexto;
  decltype(&cairo_status) EstadoContexto;
  decltype(&cairo_destroy) LiberarContexto;
  decltype(&cairo_status_to_string) TextoEstado;
};

// Any missing library or symbol ends in one message that suggests .svg instead.
TRsvg CarregarRsvg() {
  try {
    const TBibliotecaDinamica b("librsvg-2.so.2");  // with cairo and glib, which it loads
    TRsvg r{};
    b.Resolver(r.NovoDeDados, "rsvg_handle_new_from_data");
    b.Resolver(r.TamanhoEmPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    b.Resolver(r.Desenhar, "rsvg_handle_render_document");
    b.Resolver(r.LiberarObjeto, "g_object_unref");
    b.Resolver(r.LiberarErro, "g_error_free");
    b.Resolver(r.NovaSuperficie, "cairo_image_surface_create");
    b.Resolver(r.EstadoSuperficie, "cairo_surface_status");
    b.Resolver(r.LiberarSuperficie, "cairo_surface_destroy");
    b.Resolver(r.GravarPng, "cairo_surface_write_to_png_stream");
    b.Resolver(r.NovoContexto, "cairo_create");
    b.Resolver(r.EstadoContexto, "cairo_status");
    b.Resolver(r.LiberarContexto, "cairo_destroy");
    b.Resolver(r.TextoEstado, "cairo_status_to_string");
    return r;
  } catch (const EBibliotecaDinamica& e) {
    throw EArgumento(std::string("Gráfico: PNG indisponível (") + e.what() + "); use .svg");
  }
}

const TRsvg& Rsvg() {
  // Initialized once and thread-safely; if CarregarRsvg throws, the static stays uninitialized and
  // the next call tries again.
  static const TRsvg r = CarregarRsvg();
  return r;
}

// The owners' deleters reach the functions through the loaded table.
void LiberarObjeto(RsvgHandle* h) {
  Rsvg().LiberarObjeto(h);
}
void LiberarErro(GError* e) {
  Rsvg().LiberarErro(e);
}
void LiberarSuperficie(cairo_surface_t* s) {
  Rsvg().LiberarSuperficie(s);
}
void LiberarContexto(cairo_t* c) {
  Rsvg().LiberarContexto(c);
}
using UniqueRsvg = UniqueC<RsvgHandle, LiberarObjeto>;
using UniqueSuperficie = UniqueC<cairo_surface_t, LiberarSuperficie>;
using UniqueCairo = UniqueC<cairo_t, LiberarContexto>;
using UniqueErro = UniqueC<GError, LiberarErro>;

// A null error or message gives the fixed text.
std::string Texto(GError* e) {
  return e && e->message ? e->message : "erro desconhecido";
}

void ConferirCairo(const TRsvg& r, cairo_status_t s, const char* oQue) {
  if (s != CAIRO_STATUS_SUCCESS) throw EArgumento(std::string("Gráfico: ") + oQue + ": " + r.TextoEstado(s));
}

std::string Png(const std::string& svg) {
  const TRsvg& r = Rsvg();
  GError* erro = nullptr;
  UniqueRsvg h(r.NovoDeDados(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &erro));
  // The error gets its owner right away, so it is freed on any later throw, and also when the
  // handle came back non-null.
  const UniqueErro donoErro(erro);
  if (!h) throw EArgumento("Gráfico: SVG ilegível: " + Texto(erro));
  gdouble largura = 0, altura = 0;
  // A size under one pixel would give an empty surface; sizes are truncated, so 100.7 becomes 100
  // pixels.
  if (!r.TamanhoEmPixels(h.get(), &largura, &altura) || largura < 1 || altura < 1)
    throw EArgumento("Gráfico: SVG sem tamanho");
  UniqueSuperficie superficie(
      r.NovaSuperficie(CAIRO_FORMAT_ARGB32, static_cast<int>(largura), static_cast<int>(altura)));
  // cairo reports a failed creation through the status of the object it returns, not through null.
  ConferirCairo(r, r.EstadoSuperficie(superficie.get()), "superfície");
  UniqueCairo cr(r.NovoContexto(superficie.get()));
  ConferirCairo(r, r.EstadoContexto(cr.get()), "contexto");
  // The viewport is the whole surface from the origin, so the drawing fills the image at its
  // intrinsic size.
  const RsvgRectangle janela{0, 0, largura, altura};
  GError* erroDesenho = nullptr;
  const bool ok = r.Desenhar(h.get(), cr.get(), &janela, &erroDesenho);
  const UniqueErro donoErroDesenho(erroDesenho);
  if (!ok) throw EArgumento("Gráfico: não foi possível desenhar: " + Texto(erroDesenho));
  std::string png;
  ConferirCairo(r,
                r.GravarPng(
                    superficie.get(),
                    [](void* destino, const unsigned char* dados, unsigned int n) {
                      // Each chunk cairo hands over is appended to the string passed as the
                      // closure; the callback always reports success.
                      static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
                      return CAIRO_STATUS_SUCCESS;
                    },
                    &png),
                "PNG");
  return png;
}

}  // namespace

void GravarGrafico(const std::string& arquivo, const std::string& svg) {
  // Compared in lower case, so "grafico.PNG" counts as ".png"; a name without an extension is
  // refused.
  std::string extensao = std::filesystem::path(arquivo).extension().string();
  std::transform(extensao.begin(), extensao.end(), extensao.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string bytes;
  if (extensao == ".svg") {
    bytes = svg;
  } else if (extensao == ".png") {
    bytes = Png(svg);
  } else {
    throw EArgumento("Gráfico: use um arquivo .svg ou .png: " + arquivo);
  }
  try {
    // The atomic write's failure is rethrown as EArgumento, with the file name and the cause.
    GravarArquivoAtomico(arquivo, bytes, 0644);
  } catch (const std::exception& e) {
    throw EArgumento("Gráfico: não foi possível gravar " + arquivo + ": " + e.what());
  }
}

}  // namespace quorel::cli
