// The fixed-record text layout (TXT) that the writer fills beside the XML.
#include <algorithm>
#include <cctype>

#include "xml/BuscaTexto.h"
#include "xml/TGerador.h"
#include "xml/Texto.h"
#include "xml/TextoDeArquivo.h"

namespace quorel {

namespace {

constexpr std::string_view kFimMarcador = "¨";  // closes a "|field" placeholder of the layout

// Every "|name¨" placeholder of the layout.
std::vector<std::string> Marcadores(const std::vector<std::string>& layout) {
  std::vector<std::string> marcadores;
  for (const auto& linha : layout) {
    std::size_t i = linha.find('|');
    while (i != std::string::npos) {
      // The "¨" mark may take more than one byte in UTF-8, so every offset past it uses
      // kFimMarcador.size().
      const std::size_t fim = linha.find(kFimMarcador, i + 1);
      if (fim == std::string::npos) break;
      const std::size_t proxima = linha.find('|', i + 1);
      // A "|" between this one and the "¨" means this "|" opens no placeholder: "|A|B¨" yields
      // only "|B¨".
      if (proxima == std::string::npos || proxima > fim)
        marcadores.push_back(linha.substr(i, fim + kFimMarcador.size() - i));
      i = proxima;
    }
  }
  // Sorted and deduplicated, so gtAjustarRegistros empties each distinct placeholder once per
  // record.
  std::sort(marcadores.begin(), marcadores.end());
  marcadores.erase(std::unique(marcadores.begin(), marcadores.end()), marcadores.end());
  return marcadores;
}

bool TemMarcador(std::string_view linha) {
  const auto barra = linha.find('|');
  // True when a "|" is followed somewhere by "¨", so the line still holds an unfilled placeholder.
  return barra != std::string_view::npos && linha.find(kFimMarcador, barra) != std::string_view::npos;
}

}  // namespace

void TGerador::gtNivel(std::string_view ID) {
  // FIDNivel is set even without a layout; gtCampo uses it to pick the records of the current
  // group.
  FIDNivel = Maiusculas(ID);
  if (FLayoutArquivoTXT.empty() || ID.empty()) return;
  const std::string marca = "<" + FIDNivel + ">";
  // Every layout line carrying "<ID>", compared without case, is appended as a new record, once
  // per call.
  for (const auto& linha : FLayoutArquivoTXT) {
    if (AcharSemCaixa(linha, marca) != std::string::npos) {
      FArquivoFormatoTXT += linha;
      FArquivoFormatoTXT += "\r\n";
    }
  }
}

void TGerador::gtCampo(std::string_view Tag, std::string_view ConteudoProcessado) {
  if (FLayoutArquivoTXT.empty()) return;
  const std::string marca = "<" + FIDNivel + ">";
  const std::string marcador = "|" + Maiusculas(Aparar(Tag)) + std::string(kFimMarcador);
  std::vector<std::string> linhas = DividirLinhas(FArquivoFormatoTXT);
  for (auto& linha : linhas) {
    // The group mark is found with case here. In each matching record only the first placeholder
    // for the tag is replaced, so every record of the group still holding it gets the value,
    // earlier ones included.
    if (linha.find(marca) == std::string::npos) continue;
    if (const auto p = AcharSemCaixa(linha, marcador); p != std::string::npos)
      linha.replace(p, marcador.size(), "|" + std::string(ConteudoProcessado));
  }
  FArquivoFormatoTXT = JuntarLinhas(linhas);
}

void TGerador::gtAjustarRegistros(std::string_view ID) {
  if (FLayoutArquivoTXT.empty()) return;
  const std::vector<std::string> marcadores = Marcadores(FLayoutArquivoTXT);
  std::vector<std::string> saida;
  for (std::string linha : DividirLinhas(FArquivoFormatoTXT)) {
    // A record none of whose fields was filled is dropped.
    const bool intocada = std::any_of(FLayoutArquivoTXT.begin(), FLayoutArquivoTXT.end(),
                                      [&](const std::string& l) { return l == linha && TemMarcador(l); });
    if (intocada) continue;
    // ^ID^ takes the ID, but only when it is not at the very start of the line.
    if (const auto p = linha.find("^ID^"); p != std::string::npos && p > 0) linha.replace(p, 4, ID);
    for (const auto& m : marcadores) linha = SubstituirTodos(linha, m, "|");
    // Drops the leading "<ID>" group mark together with anything before it.
    if (const auto p = linha.find('>'); p != std::string::npos) linha.erase(0, p + 1);
    linha = Aparar(linha);
    const std::size_t fimNome = std::min(linha.find('|'), linha.size());
    const std::string_view nome = std::string_view(linha).substr(0, fimNome);
    const unsigned char ultimo = nome.empty() ? 0 : static_cast<unsigned char>(nome.back());
    // A record name longer than two characters, other than NOTA FISCAL, that ends in a non-digit
    // ASCII character has that character lowercased: "ABC|..." becomes "ABc|...".
    if (ContarCaracteres(nome) > 2 && Maiusculas(nome) != "NOTA FISCAL" && !std::isdigit(ultimo) &&
        ultimo < 0x80)
      linha[fimNome - 1] = static_cast<char>(std::tolower(ultimo));
    saida.push_back(std::move(linha));
  }
  FArquivoFormatoTXT = JuntarLinhas(saida);
}

}  // namespace quorel
