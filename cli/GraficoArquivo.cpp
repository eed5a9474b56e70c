#include "cli/GraficoArquivo.h"

#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli/OpcoesLinha.h"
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

constexpr const char* kBibliotecaRsvg = "librsvg-2.so.2";

template <typename F>
void Resolver(void* biblioteca, F& destino, const char* nome) {
  // Searches librsvg and what it loaded with it (cairo, glib).
  void* simbolo = dlsym(biblioteca, nome);
  if (!simbolo)
    throw EArgumento(std::string("Gráfico: PNG indisponível: ") + kBibliotecaRsvg + " sem " + nome +
                     "; use .svg");
  destino = reinterpret_cast<F>(simbolo);
}

TRsvg CarregarRsvg() {
  void* biblioteca = dlopen(kBibliotecaRsvg, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!biblioteca) {
    const char* motivo = dlerror();
    throw EArgumento(std::string("Gráfico: PNG indisponível (") + (motivo ? motivo : kBibliotecaRsvg) +
                     "); use .svg");
  }
  TRsvg r{};
  Resolver(biblioteca, r.NovoDeDados, "rsvg_handle_new_from_data");
  Resolver(biblioteca, r.TamanhoEmPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
  Resolver(biblioteca, r.Desenhar, "rsvg_handle_render_document");
  Resolver(biblioteca, r.LiberarObjeto, "g_object_unref");
  Resolver(biblioteca, r.LiberarErro, "g_error_free");
  Resolver(biblioteca, r.NovaSuperficie, "cairo_image_surface_create");
  Resolver(biblioteca, r.EstadoSuperficie, "cairo_surface_status");
  Resolver(biblioteca, r.LiberarSuperficie, "cairo_surface_destroy");
  Resolver(biblioteca, r.GravarPng, "cairo_surface_write_to_png_stream");
  Resolver(biblioteca, r.NovoContexto, "cairo_create");
  Resolver(biblioteca, r.EstadoContexto, "cairo_status");
  Resolver(biblioteca, r.LiberarContexto, "cairo_destroy");
  Resolver(biblioteca, r.TextoEstado, "cairo_status_to_string");
  // The handle is never closed: RTLD_NODELETE keeps the library for the process's life anyway.
  return r;
}

const TRsvg& Rsvg() {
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
  const UniqueErro donoErro(erro);
  if (!h) throw EArgumento("Gráfico: SVG ilegível: " + Texto(erro));
  gdouble largura = 0, altura = 0;
  if (!r.TamanhoEmPixels(h.get(), &largura, &altura) || largura < 1 || altura < 1)
    throw EArgumento("Gráfico: SVG sem tamanho");
  UniqueSuperficie superficie(
      r.NovaSuperficie(CAIRO_FORMAT_ARGB32, static_cast<int>(largura), static_cast<int>(altura)));
  ConferirCairo(r, r.EstadoSuperficie(superficie.get()), "superfície");
  UniqueCairo cr(r.NovoContexto(superficie.get()));
  ConferirCairo(r, r.EstadoContexto(cr.get()), "contexto");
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
