/*
 * Groups the table's status rows by URL and expected WSDL facts, then fetches each distinct URL
 * once, spacing requests by the rhythm's interval, and judges every group against the reply or
 * failure its URL got. The grouping has to come first because the fetch loop caches by URL alone.
 * The access built from the components sends each GET and each kept reply through the component of
 * the row's family.
 */
#include "verificacao/TVerificacaoEnderecos.h"

#include <algorithm>
#include <map>
#include <thread>
#include <utility>

#include "security/Curl.h"
#include "security/TTransporteCurl.h"
#include "verificacao/TComponentesVerificacao.h"
#include "xml/DataHora.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

// Two absent facts match, but an absent and a present one do not, so a row with unknown facts gets
// its own group even at a shared URL.
bool MesmosFatos(const std::optional<TFatosWsdl>& a, const std::optional<TFatosWsdl>& b) {
  if (!a || !b) return !a && !b;
  return a->Namespace == b->Namespace && a->Operacao == b->Operacao && a->Oficial == b->Oficial;
}

// What one GET gave: a reply, or the judgement of its failure.
struct TObtido {
  std::optional<TRespostaHTTP> Resposta;
  TAvaliacaoEndereco Falha;
};

// A family name that is not recognised, or a family whose component was not built, falls back to
// the principal component.
TZeltDFe& ComponenteDaLinha(TComponentesVerificacao& c, const TLinhaServico& l) {
  const std::optional<TFamiliaStatus> f = FamiliaDoNome(l.Familia);
  return f && c.Tem(*f) ? c.Componente(*f) : c.Principal();
}

// The URL's host as a piece of a file name: letters, digits, dots and dashes.
std::string HostParaArquivo(const std::string& url) {
  // A missing host becomes "endereco", and any other character becomes an underscore: "a:b" gives
  // "a_b". The result is cut to 100 characters.
  std::string h = ParteDaUrl(url, CURLUPART_HOST).value_or("endereco");
  for (char& ch : h)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
          ch == '-'))
      ch = '_';
  return h.substr(0, 100);
}

// Fixed widths give YYYYMMDDhhmmss, so names built from it sort in time order.
std::string Momento() {
  const TDataHora t = TDataHora::Agora();
  return NumeroComZeros(t.Ano(), 4) + NumeroComZeros(t.Mes(), 2) + NumeroComZeros(t.Dia(), 2) +
         NumeroComZeros(t.Hora(), 2) + NumeroComZeros(t.Minuto(), 2) + NumeroComZeros(t.Segundo(), 2);
}

}  // namespace

std::vector<TEnderecoVerificado> VerificarEnderecos(
    const std::vector<TLinhaServico>& linhas, const TAcessoWsdl& acesso, const TRitmoVerificacao& ritmo,
    const std::function<void(const TEnderecoVerificado&)>& AoVerificar) {
  std::vector<TEnderecoVerificado> grupos;
  for (const TLinhaServico& l : linhas) {
    std::optional<TFatosWsdl> esperado = l.Fatos;
    // A linear search keeps the groups in the order of their first row.
    auto g = std::ranges::find_if(grupos, [&](const TEnderecoVerificado& e) {
      return e.URL == l.URL && MesmosFatos(e.Esperado, esperado);
    });
    if (g == grupos.end())
      g = grupos.insert(grupos.end(), TEnderecoVerificado{l.URL, {}, std::move(esperado), {}});
    g->Linhas.push_back(l);
  }

  using namespace std::chrono;
  // Two groups with the same URL but different expected facts share one GET, and each is judged
  // against its own Esperado.
  std::map<std::string, TObtido> obtidos;  // one GET per URL, whatever facts its rows expect
  std::optional<steady_clock::time_point> fimAnterior;
  for (TEnderecoVerificado& g : grupos) {
    auto it = obtidos.find(g.URL);
    if (it == obtidos.end()) {
      // The next request leaves no sooner than the interval after the previous one ended.
      if (fimAnterior) {
        // Wait = previous end + interval − now, rounded up to whole ms. With an end at 200 ms, an
        // interval of 1000 and now at 700, it waits 500 ms. A URL already fetched sends nothing,
        // so it never waits.
        const auto resta = ceil<milliseconds>(*fimAnterior + ritmo.Intervalo - ritmo.Agora());
        if (resta > milliseconds(0)) {
          if (ritmo.Esperar)
            ritmo.Esperar(resta);
          else
            std::this_thread::sleep_for(resta);
        }
      }
      const std::string endereco = EnderecoDoWsdl(g.URL);
      TObtido o;
      try {
        // The group's first row picks the component used for the request.
        o.Resposta = acesso.Obter(endereco, g.Linhas.front());
      } catch (const std::exception& e) {
        o.Falha = AvaliarFalha(e);
      }
      // This is taken after a failed request too, so failures also space out the next request.
      fimAnterior = ritmo.Agora();
      // Guardar sits outside the try, so its exception leaves the function. Only replies are kept,
      // never failures.
      if (o.Resposta && acesso.Guardar) acesso.Guardar(endereco, g.Linhas.front(), *o.Resposta);
      it = obtidos.emplace(g.URL, std::move(o)).first;
    }
    g.Avaliacao = it->second.Resposta ? AvaliarResposta(*it->second.Resposta, g.Esperado) : it->second.Falha;
    if (AoVerificar) AoVerificar(g);
  }
  return grupos;
}

std::vector<TLinhaServico> LinhasDasFamilias(TComponentesVerificacao& c, TConjuntoFamilias familias) {
  std::vector<TLinhaServico> linhas;
  for (const TFamiliaStatus f : kFamiliasEmOrdem) {
    // A family that was not chosen, or whose component was not built, adds no rows.
    if (!familias.Contem(f) || !c.Tem(f)) continue;
    TZeltDFe& z = c.Componente(f);
    std::vector<TLinhaServico> daFamilia = LinhasDeStatus(z.TabelaCarregada(), z.GetNomeModeloDFe());
    linhas.insert(linhas.end(), std::make_move_iterator(daFamilia.begin()),
                  std::make_move_iterator(daFamilia.end()));
  }
  return linhas;
}

TAcessoWsdl AcessoPelosComponentes(TComponentesVerificacao& c) {
  TAcessoWsdl a;
  // The component set is captured by reference and has to outlive the returned access.
  a.Obter = [&c](const std::string& endereco, const TLinhaServico& l) {
    return ComponenteDaLinha(c, l).SSL().Obter(endereco);
  };
  a.Guardar = [&c](const std::string& endereco, const TLinhaServico& l, const TRespostaHTTP& r) {
    const std::string base = Momento() + "-" + HostParaArquivo(endereco) + "-wsdl";
    const std::string extensao = PareceXml(r.Corpo) ? ".xml" : ".txt";
    // The namer gives the plain base on the first try and base_2, base_3 and so on after that,
    // always before the extension.
    ComponenteDaLinha(c, l).GravarNovo(
        [&](int n) { return (n == 1 ? base : base + "_" + std::to_string(n)) + extensao; }, r.Corpo, false);
  };
  return a;
}

void PrepararCertificados(TComponentesVerificacao& c) {
  c.ParaCada([](TZeltDFe& z) { z.SSL().SSLClass().MaterialTLS(); });
}

}  // namespace quorel
