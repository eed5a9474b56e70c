#pragma once
// XML writer: builds a document as flat text, appending group tags and typed fields in document
// order. Bad values never stop it; every problem becomes a line in ListaDeAlertas, and a document
// is correct when that list is empty after the last tag. It can also fill a fixed-record text
// layout (TXT) beside the XML.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml/TGeradorOpcoes.h"
#include "xml/TVariante.h"
#include "xml/TdoxTipoCampo.h"

namespace quorel {

class TGerador {
 public:
  TGerador() = default;

  const std::string& ArquivoFormatoXML() const { return FArquivoFormatoXML; }
  void SetArquivoFormatoXML(std::string v) { FArquivoFormatoXML = std::move(v); }
  const std::string& ArquivoFormatoTXT() const { return FArquivoFormatoTXT; }
  void SetArquivoFormatoTXT(std::string v) { FArquivoFormatoTXT = std::move(v); }
  const std::string& IDNivel() const { return FIDNivel; }
  void SetIDNivel(std::string v) { FIDNivel = std::move(v); }
  std::vector<std::string>& ListaDeAlertas() { return FListaDeAlertas; }
  const std::vector<std::string>& ListaDeAlertas() const { return FListaDeAlertas; }
  // One record per line: "<" + group id + ">" followed by "|" + field + "¨" placeholders.
  std::vector<std::string>& LayoutArquivoTXT() { return FLayoutArquivoTXT; }
  const std::vector<std::string>& LayoutArquivoTXT() const { return FLayoutArquivoTXT; }
  TGeradorOpcoes& Opcoes() { return FOpcoes; }
  const TGeradorOpcoes& Opcoes() const { return FOpcoes; }
  const std::string& Prefixo() const { return FPrefixo; }
  void SetPrefixo(std::string v) { FPrefixo = std::move(v); }
  // Open group tags in angle brackets, outermost first (shown in alerts).
  const std::string& TagNivel() const { return FTagNivel; }
  // "|item|item|": group tags beginning with an item stay out of TagNivel.
  const std::string& IgnorarTagNivel() const { return FIgnorarTagNivel; }
  void SetIgnorarTagNivel(std::string v) { FIgnorarTagNivel = std::move(v); }
  // "|item|item|": group tags beginning with an item lower the indentation by one.
  const std::string& IgnorarTagIdentacao() const { return FIgnorarTagIdentacao; }
  void SetIgnorarTagIdentacao(std::string v) { FIgnorarTagIdentacao = std::move(v); }

  // TAG is the whole inside of the tag (attributes included), or "/" + name to close it.
  void wGrupo(std::string_view TAG, std::string_view ID = "", bool Identar = true);
  // ocorrencias: 1 for a required field, 0 for an optional one.
  void wCampo(TdoxTipoCampo Tipo, std::string_view ID, std::string_view TAG, std::int16_t min,
              std::int16_t max, std::int16_t ocorrencias, const TVariante& valor,
              std::string_view Descricao = "", bool ParseTextoXML = true, std::string_view Atributo = "");
  void wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                     bool obrigatorio = true, bool PreencheZeros = true);
  void wCampoCNPJ(std::string_view ID, std::string_view CNPJ, std::int32_t cPais = kCodigoPaisBrasil,
                  bool obrigatorio = true);
  void wCampoCPF(std::string_view ID, std::string_view CPF, std::int32_t cPais = kCodigoPaisBrasil,
                 bool obrigatorio = true);
  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
               std::string_view Alerta);
  // Appends the text as it is: no checks, no escaping.
  void wTexto(std::string_view Texto);

  // The same with Prefixo in front of the element name.
  void wGrupoNFSe(std::string_view TAG, std::string_view ID = "", bool Identar = true);
  void wCampoNFSe(TdoxTipoCampo Tipo, std::string_view ID, std::string_view TAG, std::int16_t min,
                  std::int16_t max, std::int16_t ocorrencias, const TVariante& valor,
                  std::string_view Descricao = "", bool ParseTextoXML = true, std::string_view Atributo = "");

  // TXT layout.
  void gtNivel(std::string_view ID);
  void gtCampo(std::string_view Tag, std::string_view ConteudoProcessado);
  void gtAjustarRegistros(std::string_view ID);

  // Writes the XML or the TXT text followed by CR LF; raises std::system_error when the file
  // cannot be written.
  bool SalvarArquivo(const std::string& CaminhoArquivo,
                     TdoxFormatoGravacao FormatoGravacao = TdoxFormatoGravacao::fgXML) const;

  static constexpr std::int32_t kCodigoPaisBrasil = 1058;

 private:
  struct TCampoFormatado {
    std::string conteudo;
    bool vazio = false;
  };
  TCampoFormatado Formatar(TdoxTipoCampo Tipo, std::string_view ID, std::string_view TAG, int& min, int& max,
                           int ocorrencias, const TVariante& valor, std::string_view Descricao);
  void FormatarDecimal(int casas, std::string_view ID, std::string_view TAG, int& min, int& max,
                       int ocorrencias, const TVariante& valor, std::string_view Descricao,
                       TCampoFormatado& c);
  // caracteres: what of the typed value the field keeps (SoDigitos, CaracteresCNPJ).
  void wCampoDocumento(std::string_view ID, std::string_view TAG, std::string_view documento, int digitos,
                       std::string_view Descricao, std::int32_t cPais, bool obrigatorio,
                       std::string (*caracteres)(std::string_view), bool (*valido)(std::string_view));
  void AtualizarTagNivel(std::string_view TAG);
  std::string Identacao() const;
  void Acrescentar(std::string_view linha);

  std::string FArquivoFormatoXML;
  std::string FArquivoFormatoTXT;
  std::vector<std::string> FLayoutArquivoTXT;
  std::vector<std::string> FListaDeAlertas;
  std::string FTagNivel;
  std::string FIDNivel;
  TGeradorOpcoes FOpcoes;
  std::string FPrefixo;
  std::string FIgnorarTagNivel;
  std::string FIgnorarTagIdentacao;
};

}  // namespace quorel
