#pragma once
// Code tables of the fiscal XML: UFs, environments, emission forms, models, layout versions and
// service names, with their text conversions.

#include <span>
#include <string>
#include <string_view>

namespace quorel {

// clang-format off
enum class TdoxTipoAmbiente { taProducao, taHomologacao };
enum class TdoxTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
enum class TdoxModeloDF { moNFe, moNFCe };
enum class TModeloCTe { moCTe, moCTeOS };
enum class TdoxVersaoDF { ve200, ve300, ve310, ve400 };
enum class TVersaoCTe { ve200, ve300, ve400 };
enum class TVersaoMDFe { ve100, ve300 };

enum class TLayOut {
  LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
  LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest,
  LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe, LayDistDFeInt,
  LayNFCeEPEC
};
enum class TLayOutCTe {
  LayCTeRecepcao, LayCTeRetRecepcao, LayCTeCancelamento, LayCTeInutilizacao, LayCTeConsulta,
  LayCTeStatusServico, LayCTeCadastro, LayCTeEvento, LayCTeEventoAN, LayCTeDistDFeInt, LayCTeRecepcaoOS
};
enum class TLayOutMDFe {
  LayMDFeRecepcao, LayMDFeRetRecepcao, LayMDFeConsulta, LayMDFeStatusServico, LayMDFeEvento,
  LayMDFeConsNaoEnc, LayMDFeDistDFeInt
};
// The families asked here for their status service only, each at the one layout in use.
enum class TLayOutNFCom { LayNFComStatusServico };
enum class TLayOutNF3e { LayNF3eStatusServico };
enum class TLayOutBPe { LayBPeStatusServico };
enum class TLayOutDCe { LayDCeStatusServico };
enum class TVersaoNFCom { ve100 };
enum class TVersaoNF3e { ve100 };
enum class TVersaoBPe { ve100 };
enum class TVersaoDCe { ve100 };
// clang-format on

// --- enumeration <-> code text ---
// One (value, code text) pair of an enumeration's code table.
template <class E>
struct TParEnum {
  E valor;
  const char* texto;
};

// ASCII letters compared without regard to case.
bool IguaisSemCaixa(std::string_view a, std::string_view b);

// The text of the last pair holding v; empty when none does.
template <class E>
std::string EnumeradoParaTexto(E v, std::span<const TParEnum<E>> pares) {
  std::string r;
  for (const auto& p : pares)
    if (p.valor == v) r = p.texto;
  return r;
}

// The value of the last pair whose text equals s ignoring case (ok = true); otherwise the
// enumeration's first value (ok = false).
template <class E>
E TextoParaEnumerado(bool& ok, std::string_view s, std::span<const TParEnum<E>> pares) {
  ok = false;
  E r{};
  for (const auto& p : pares)
    if (IguaisSemCaixa(s, p.texto)) {
      r = p.valor;
      ok = true;
    }
  return r;
}

std::string AmbienteParaTexto(TdoxTipoAmbiente v);
TdoxTipoAmbiente TextoParaAmbiente(bool& ok, std::string_view s);
std::string EmissaoParaTexto(TdoxTipoEmissao v);
TdoxTipoEmissao TextoParaEmissao(bool& ok, std::string_view s);
std::string ModeloNFParaCodigo(TdoxModeloDF v);
std::string ModeloCTParaCodigo(TModeloCTe v);

// --- layout versions as numbers (0 for a value without one) ---
double VersaoNFParaNumero(TdoxVersaoDF v);
double VersaoCTParaNumero(TVersaoCTe v);
double VersaoMDFParaNumero(TVersaoMDFe v);
double VersaoNFComParaNumero(TVersaoNFCom v);
double VersaoNF3eParaNumero(TVersaoNF3e v);
double VersaoBPeParaNumero(TVersaoBPe v);
double VersaoDCeParaNumero(TVersaoDCe v);

// --- service names (INI key prefixes of the address table) ---
std::string ServicoNF(TLayOut l);
std::string ServicoCT(TLayOutCTe l);
std::string ServicoMDF(TLayOutMDFe l);
std::string ServicoNFCom(TLayOutNFCom l);
std::string ServicoNF3e(TLayOutNF3e l);
std::string ServicoBPe(TLayOutBPe l);
std::string ServicoDCe(TLayOutDCe l);

// --- UF table ---
inline constexpr int kNumUFs = 27;
struct TUF {
  const char* sigla;
  int codigo;
};
// The 27 UFs in table order (AC, AL, AP, AM, BA, …, SE, TO).
const TUF (&TabelaUF())[kNumUFs];
// Code of the UF letters (exact, case-sensitive); 0 when not in the table.
int SiglaUFParaCodigo(std::string_view uf);
std::string CodigoParaSiglaUF(int cUF);
// Also accepts 90 and 91, both "DF".
std::string CodigoParaSiglaUFEstendida(int cUF);

}  // namespace quorel
