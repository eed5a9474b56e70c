#include "verificacao/TResultadoEtapa.h"

#include "xml/Texto.h"

namespace quorel {

namespace {
constexpr std::array<std::string_view, kNumFamilias> kNomesFamilias = {"NFe", "CTe", "NFCe", "MDFe"};
}

std::string_view NomeFamilia(TFamiliaStatus f) {
  return kNomesFamilias[Indice(f)];
}

std::optional<TFamiliaStatus> FamiliaDoNome(std::string_view nome) {
  const std::string m = Maiusculas(Aparar(nome));
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    if (Maiusculas(NomeFamilia(f)) == m) return f;
  }
  return std::nullopt;
}

std::string_view NomeDesfecho(TDesfecho d) {
  static constexpr std::array<std::string_view, 9> kNomes = {
      "aguardando",           "verificando",  "sucesso", "falha",          "contingencia",
      "impossivel-verificar", "nao-atendida", "erro",    "nao-selecionada"};
  return kNomes[static_cast<std::size_t>(d)];
}

}  // namespace quorel
