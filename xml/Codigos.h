#pragma once
// Code tables of the fiscal XML: UFs, environments, emission forms, models, layout versions and
// service names, with their text conversions.

#include <string>
#include <string_view>

namespace quorel {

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

// --- enumeration <-> code text ---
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

// --- service names (INI key prefixes of the address table) ---
std::string ServicoNF(TLayOut l);
std::string ServicoCT(TLayOutCTe l);
std::string ServicoMDF(TLayOutMDFe l);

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
