#pragma once
// XML reader by plain text search (no tree): cuts a group (one element and its inside) out of the
// text, possibly in nested steps, then reads fields and attributes of the current group by name.
// That keeps it tolerant of namespace declarations, prefixes on group tags and stray text around
// real replies. Every search stays inside the text: truncated, empty or binary input yields empty
// groups and fields, never a read past the end.

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "xml/TVariante.h"
#include "xml/TdoxTipoCampo.h"

namespace quorel {

class TLeitor {
 public:
  static constexpr int kNiveis = 10;  // level 0 (the whole text) to 9

  TLeitor() = default;

  const std::string& Arquivo() const { return FArquivo; }
  void SetArquivo(std::string v) { FArquivo = std::move(v); }
  const std::string& Grupo() const { return FGrupo; }
  void SetGrupo(std::string v) { FGrupo = std::move(v); }

  // Loads the file (UTF-8, or UTF-16 with a byte-order mark; bytes that are not UTF-8 read as
  // Windows-1252) with its lines joined by CR LF. Raises std::system_error when it cannot be read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  bool CarregarArquivo(std::istream& Stream);

  // Cuts the item-th group TagInicio…TagFim (TagFim empty: the same name) out of the group of
  // level nivel - 1; it becomes level nivel and Grupo. Empty when not found. nivel must be 1 to 9
  // (std::out_of_range otherwise).
  std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = "", int item = 1);
  // Content of the first element TAG of Grupo (letter case ignored), converted by Tipo. A field
  // found only after TAGparada counts as absent. Date and time types raise EConversao for content
  // that is not a valid date or time.
  TVariante rCampo(TdoxTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = "");
  std::string rCampoCNPJCPF(std::string_view TAGparada = "");
  // Value of the attribute (searched from Tag on, when given), entity-decoded; empty when absent.
  std::string rAtributo(std::string_view Atributo, std::string_view Tag = "");
  // 1-based position of the last occurrence of SubStr in S; 0 when none.
  static std::int32_t PosLast(std::string_view SubStr, std::string_view S);

 private:
  std::string FArquivo;
  std::string FGrupo;
  std::array<std::string, kNiveis> FNivel;
};

}  // namespace quorel
