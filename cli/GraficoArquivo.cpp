#include "cli/GraficoArquivo.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli/OpcoesLinha.h"
#include "security/DonoC.h"
#include "xml/ArquivoAtomico.h"

namespace quorel::cli {

namespace {

void LiberarObjeto(RsvgHandle* h) {
  g_object_unref(h);
}
using UniqueRsvg = UniqueC<RsvgHandle, LiberarObjeto>;
using UniqueSuperficie = UniqueC<cairo_surface_t, cairo_surface_destroy>;
using UniqueCairo = UniqueC<cairo_t, cairo_destroy>;
using UniqueErro = UniqueC<GError, g_error_free>;

std::string Texto(GError* e) {
  return e && e->message ? e->message : "erro desconhecido";
}

void ConferirCairo(cairo_status_t s, const char* oQue) {
  if (s != CAIRO_STATUS_SUCCESS)
    throw EArgumento(std::string("Gráfico: ") + oQue + ": " + cairo_status_to_string(s));
}

std::string Png(const std::string& svg) {
  GError* erro = nullptr;
  UniqueRsvg h(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &erro));
  const UniqueErro donoErro(erro);
  if (!h) throw EArgumento("Gráfico: SVG ilegível: " + Texto(erro));
  gdouble largura = 0, altura = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h.get(), &largura, &altura) || largura < 1 || altura < 1)
    throw EArgumento("Gráfico: SVG sem tamanho");
  UniqueSuperficie superficie(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(largura), static_cast<int>(altura)));
  ConferirCairo(cairo_surface_status(superficie.get()), "superfície");
  UniqueCairo cr(cairo_create(superficie.get()));
  ConferirCairo(cairo_status(cr.get()), "contexto");
  const RsvgRectangle janela{0, 0, largura, altura};
  GError* erroDesenho = nullptr;
  const bool ok = rsvg_handle_render_document(h.get(), cr.get(), &janela, &erroDesenho);
  const UniqueErro donoErroDesenho(erroDesenho);
  if (!ok) throw EArgumento("Gráfico: não foi possível desenhar: " + Texto(erroDesenho));
  std::string png;
  ConferirCairo(cairo_surface_write_to_png_stream(
                    superficie.get(),
                    [](void* destino, const unsigned char* dados, unsigned int n) {
                      static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
                      return CAIRO_STATUS_SUCCESS;
                    },
                    &png),
                "PNG");
  return png;
}

}  // namespace

void GravarGrafico(const std::string& arquivo, const std::string& svg) {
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
    GravarArquivoAtomico(arquivo, bytes, 0644);
  } catch (const std::exception& e) {
    throw EArgumento("Gráfico: não foi possível gravar " + arquivo + ": " + e.what());
  }
}

}  // namespace quorel::cli
