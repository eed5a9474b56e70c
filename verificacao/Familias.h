#pragma once
// The document families whose status service Quorel asks, as one table. A family is a value of
// TFamiliaStatus and one row of the table: its names, the texts of its row in the chain, its
// folders and the kit that builds its component and reaches its status call. Nothing else switches
// on a family: adding one is an enumerator, a row, and its documents (CONTRIBUTING.md).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorel {

class TZeltDFe;
class TDFeWebService;
class TCamposStatusServico;

// In chain order: the order of the rows, the panorama's columns and every listing.
enum class TFamiliaStatus : std::uint8_t { fsNFe, fsCTe, fsNFCe, fsMDFe, fsNFCom, fsNF3e, fsBPe, fsDCe };
inline constexpr std::size_t kNumFamilias = 8;

constexpr std::size_t Indice(TFamiliaStatus f) {
  return static_cast<std::size_t>(f);
}

// A family's status call object, seen through the two faces every family's has alike.
struct TServicoStatusFamilia {
  TDFeWebService& Chamada;
  const TCamposStatusServico& Campos;
};

struct TFamilia {
  TFamiliaStatus Valor;
  std::string_view Nome;       // "NFe": options, JSON, history, metrics and the log folder
  std::string_view Rotulo;     // "NF-e": for people
  std::string_view Documento;  // families asking one document at one address share the call
  bool Padrao;                 // asked when the user names no family
  // The address table may serve no such service for a UF: the row says "não atendida" and no call
  // is made, even offline.
  bool PodeNaoAtender;
  // With an expired certificate the family still issues in contingency (NFC-e off-line).
  bool ContingenciaComVencido;
  // The chain's row texts: reset, an answer's prefix, a failure's prefix, under way.
  std::string_view Reinicio, Prefixo, PrefixoFalha, Verificando;
  std::string_view PastaSchemas;  // under the schemas folder, "NFe/"
  // Other models whose status this family's service answers, said wherever the families are listed
  // for people ("CT-e OS (67) e GTV-e (64)"); empty when none.
  std::string_view Abrange;

  // How the family's component is built and reached; each function takes the component Criar built.
  struct TKit {
    // The component with its designed settings (layout version, model).
    std::unique_ptr<TZeltDFe> (*Criar)();
    // Points the component's save, document, event and download paths at Logs, its schemas at Schemas.
    void (*ApontarPastas)(TZeltDFe& Componente, const std::string& Logs, const std::string& Schemas);
    // The status address for the UF and environment the component is set to; empty when none.
    // Raises what reading the address table raises.
    std::string (*UrlStatus)(TZeltDFe& Componente);
    TServicoStatusFamilia (*ServicoStatus)(TZeltDFe& Componente);
  } Kit;
};

// The row of a family. Never raises.
const TFamilia& Familia(TFamiliaStatus f) noexcept;
// Every family in chain order.
const std::array<TFamilia, kNumFamilias>& Familias() noexcept;

// "NFe", "CTe", ... Never raises.
std::string_view NomeFamilia(TFamiliaStatus f) noexcept;
// The family of a name as written above (letter case ignored); empty when unknown.
std::optional<TFamiliaStatus> FamiliaDoNome(std::string_view nome);

// Every family in chain order, for range-for.
struct TTodasFamilias {
  struct TIterador {
    std::size_t i;
    TFamiliaStatus operator*() const { return static_cast<TFamiliaStatus>(i); }
    TIterador& operator++() {
      ++i;
      return *this;
    }
    bool operator==(const TIterador&) const = default;
  };
  static constexpr TIterador begin() { return {0}; }
  static constexpr TIterador end() { return {kNumFamilias}; }
};
inline constexpr TTodasFamilias kFamiliasEmOrdem{};

// A set of families; the default ones (Padrao) unless said otherwise.
class TConjuntoFamilias {
 public:
  TConjuntoFamilias();
  static constexpr TConjuntoFamilias Nenhuma() { return TConjuntoFamilias(0u); }
  static TConjuntoFamilias Todas() { return TConjuntoFamilias((1u << kNumFamilias) - 1u); }
  constexpr bool Contem(TFamiliaStatus f) const { return (FBits >> Indice(f)) & 1u; }
  constexpr TConjuntoFamilias& Incluir(TFamiliaStatus f) {
    FBits |= 1u << Indice(f);
    return *this;
  }
  constexpr TConjuntoFamilias& Excluir(TFamiliaStatus f) {
    FBits &= ~(1u << Indice(f));
    return *this;
  }
  constexpr bool Vazio() const { return FBits == 0; }
  friend constexpr bool operator==(TConjuntoFamilias, TConjuntoFamilias) = default;

 private:
  constexpr explicit TConjuntoFamilias(unsigned bits) : FBits(bits) {}
  static_assert(kNumFamilias < 32);
  unsigned FBits;
};

}  // namespace quorel
