/*
 * Holds the code tables of the fiscal formats as constant arrays and converts through them by
 * linear search. Enumerations with a code text go through the generic EnumeradoParaTexto and
 * TextoParaEnumerado over TParEnum arrays. Layout versions use the local TParNumero pairs and
 * NumeroDe, and UFs go through kUFs by letters or by number. Nothing is built at run time, so
 * every lookup is a scan of a short array.
 */
#include "xml/Codigos.h"

#include <algorithm>

namespace quorel {

namespace {

constexpr TParEnum<TdoxTipoAmbiente> kAmbientes[] = {{TdoxTipoAmbiente::taProducao, "1"},
                                                     {TdoxTipoAmbiente::taHomologacao, "2"}};

// The emission forms map to the digits 1 to 9 in enumeration order.
constexpr TParEnum<TdoxTipoEmissao> kEmissoes[] = {
    {TdoxTipoEmissao::teNormal, "1"}, {TdoxTipoEmissao::teContingencia, "2"},
    {TdoxTipoEmissao::teSCAN, "3"},   {TdoxTipoEmissao::teDPEC, "4"},
    {TdoxTipoEmissao::teFSDA, "5"},   {TdoxTipoEmissao::teSVCAN, "6"},
    {TdoxTipoEmissao::teSVCRS, "7"},  {TdoxTipoEmissao::teSVCSP, "8"},
    {TdoxTipoEmissao::teOffLine, "9"}};

constexpr TParEnum<TdoxModeloDF> kModelosNF[] = {{TdoxModeloDF::moNFe, "55"}, {TdoxModeloDF::moNFCe, "65"}};
constexpr TParEnum<TModeloCTe> kModelosCT[] = {{TModeloCTe::moCTe, "57"}, {TModeloCTe::moCTeOS, "67"}};

// A version paired with its number, the numeric counterpart of TParEnum.
template <class E>
struct TParNumero {
  E valor;
  double numero;
};

// Returns the number of the first pair holding v, or 0 when none does; the array reference keeps
// N, so no span is needed.
template <class E, std::size_t N>
double NumeroDe(E v, const TParNumero<E> (&pares)[N]) {
  for (const auto& p : pares)
    if (p.valor == v) return p.numero;
  return 0;
}

constexpr TParNumero<TdoxVersaoDF> kVersoesNF[] = {{TdoxVersaoDF::ve200, 2.00},
                                                   {TdoxVersaoDF::ve300, 3.00},
                                                   {TdoxVersaoDF::ve310, 3.10},
                                                   {TdoxVersaoDF::ve400, 4.00}};
constexpr TParNumero<TVersaoCTe> kVersoesCT[] = {
    {TVersaoCTe::ve200, 2.00}, {TVersaoCTe::ve300, 3.00}, {TVersaoCTe::ve400, 4.00}};
constexpr TParNumero<TVersaoMDFe> kVersoesMDF[] = {{TVersaoMDFe::ve100, 1.00}, {TVersaoMDFe::ve300, 3.00}};
constexpr TParNumero<TVersaoNFCom> kVersoesNFCom[] = {{TVersaoNFCom::ve100, 1.00}};
constexpr TParNumero<TVersaoNF3e> kVersoesNF3e[] = {{TVersaoNF3e::ve100, 1.00}};
constexpr TParNumero<TVersaoBPe> kVersoesBPe[] = {{TVersaoBPe::ve100, 1.00}};
constexpr TParNumero<TVersaoDCe> kVersoesDCe[] = {{TVersaoDCe::ve100, 1.00}};

// LayNFeCCe, LayNFeEvento and LayNFeEventoAN share the name RecepcaoEvento. These tables are read
// here only from enumeration to text, so the shared name is never searched back.
constexpr TParEnum<TLayOut> kServicosNF[] = {
    {TLayOut::LayNfeRecepcao, "NfeRecepcao"},
    {TLayOut::LayNfeRetRecepcao, "NfeRetRecepcao"},
    {TLayOut::LayNfeCancelamento, "NfeCancelamento"},
    {TLayOut::LayNfeInutilizacao, "NfeInutilizacao"},
    {TLayOut::LayNfeConsulta, "NfeConsultaProtocolo"},
    {TLayOut::LayNfeStatusServico, "NfeStatusServico"},
    {TLayOut::LayNfeCadastro, "NfeConsultaCadastro"},
    {TLayOut::LayNFeCCe, "RecepcaoEvento"},
    {TLayOut::LayNFeEvento, "RecepcaoEvento"},
    {TLayOut::LayNFeEventoAN, "RecepcaoEvento"},
    {TLayOut::LayNFeConsNFeDest, "NfeConsultaDest"},
    {TLayOut::LayNFeDownloadNFe, "NfeDownloadNF"},
    {TLayOut::LayNfeAutorizacao, "NfeAutorizacao"},
    {TLayOut::LayNfeRetAutorizacao, "NfeRetAutorizacao"},
    {TLayOut::LayAdministrarCSCNFCe, "AdministrarCSCNFCe"},
    {TLayOut::LayDistDFeInt, "NFeDistribuicaoDFe"},
    {TLayOut::LayNFCeEPEC, "EventoEPEC"},
};

// Unlike the NF-e table, the CT-e national event layout has its own name, RecepcaoEventoAN.
constexpr TParEnum<TLayOutCTe> kServicosCT[] = {
    {TLayOutCTe::LayCTeRecepcao, "CTeRecepcao"},
    {TLayOutCTe::LayCTeRetRecepcao, "CTeRetRecepcao"},
    {TLayOutCTe::LayCTeCancelamento, "CTeCancelamento"},
    {TLayOutCTe::LayCTeInutilizacao, "CTeInutilizacao"},
    {TLayOutCTe::LayCTeConsulta, "CTeConsultaProtocolo"},
    {TLayOutCTe::LayCTeStatusServico, "CTeStatusServico"},
    {TLayOutCTe::LayCTeCadastro, "CTeConsultaCadastro"},
    {TLayOutCTe::LayCTeEvento, "RecepcaoEvento"},
    {TLayOutCTe::LayCTeEventoAN, "RecepcaoEventoAN"},
    {TLayOutCTe::LayCTeDistDFeInt, "CTeDistribuicaoDFe"},
    {TLayOutCTe::LayCTeRecepcaoOS, "CTeRecepcaoOS"},
};

constexpr TParEnum<TLayOutMDFe> kServicosMDF[] = {
    {TLayOutMDFe::LayMDFeRecepcao, "MDFeRecepcao"},
    {TLayOutMDFe::LayMDFeRetRecepcao, "MDFeRetRecepcao"},
    {TLayOutMDFe::LayMDFeConsulta, "MDFeConsultaProtocolo"},
    {TLayOutMDFe::LayMDFeStatusServico, "MDFeStatusServico"},
    {TLayOutMDFe::LayMDFeEvento, "RecepcaoEvento"},
    {TLayOutMDFe::LayMDFeConsNaoEnc, "MDFeConsNaoEnc"},
    {TLayOutMDFe::LayMDFeDistDFeInt, "MDFeDistDFeInt"},
};

// Each of the four status-only families has a single pair.
constexpr TParEnum<TLayOutNFCom> kServicosNFCom[] = {
    {TLayOutNFCom::LayNFComStatusServico, "NFComStatusServico"}};
constexpr TParEnum<TLayOutNF3e> kServicosNF3e[] = {{TLayOutNF3e::LayNF3eStatusServico, "NF3eStatusServico"}};
constexpr TParEnum<TLayOutBPe> kServicosBPe[] = {{TLayOutBPe::LayBPeStatusServico, "BPeStatusServico"}};
constexpr TParEnum<TLayOutDCe> kServicosDCe[] = {{TLayOutDCe::LayDCeStatusServico, "DCeStatusServico"}};

// Pairs each UF's two letters with its numeric code. This order is the one TabelaUF exposes, and
// both lookups below scan it from the start.
constexpr TUF kUFs[kNumUFs] = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
    {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
    {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
    {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
};

// An ASCII-only case fold; the bytes of multi-byte UTF-8 characters pass unchanged.
char MinusculaAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Texts of different lengths are unequal; "nfe" equals "NFE", but "é" and "É" differ.
bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return MinusculaAscii(x) == MinusculaAscii(y); });
}

// The template argument is given explicitly because the array must convert to the span parameter,
// and template deduction considers no conversions.
std::string AmbienteParaTexto(TdoxTipoAmbiente v) {
  return EnumeradoParaTexto<TdoxTipoAmbiente>(v, kAmbientes);
}
// An unknown text such as "3" gives taProducao with ok false, since E{} is the enumeration's first
// value, so the caller must check ok.
TdoxTipoAmbiente TextoParaAmbiente(bool& ok, std::string_view s) {
  return TextoParaEnumerado<TdoxTipoAmbiente>(ok, s, kAmbientes);
}
std::string EmissaoParaTexto(TdoxTipoEmissao v) {
  return EnumeradoParaTexto<TdoxTipoEmissao>(v, kEmissoes);
}
TdoxTipoEmissao TextoParaEmissao(bool& ok, std::string_view s) {
  return TextoParaEnumerado<TdoxTipoEmissao>(ok, s, kEmissoes);
}
// moNFe gives "55" and moNFCe gives "65"; models have no reverse lookup here.
std::string ModeloNFParaCodigo(TdoxModeloDF v) {
  return EnumeradoParaTexto<TdoxModeloDF>(v, kModelosNF);
}
std::string ModeloCTParaCodigo(TModeloCTe v) {
  return EnumeradoParaTexto<TModeloCTe>(v, kModelosCT);
}

// ve310 gives 3.10; each family has its own table, so enumerators with the same name map per
// family.
double VersaoNFParaNumero(TdoxVersaoDF v) {
  return NumeroDe(v, kVersoesNF);
}
double VersaoCTParaNumero(TVersaoCTe v) {
  return NumeroDe(v, kVersoesCT);
}
double VersaoMDFParaNumero(TVersaoMDFe v) {
  return NumeroDe(v, kVersoesMDF);
}
double VersaoNFComParaNumero(TVersaoNFCom v) {
  return NumeroDe(v, kVersoesNFCom);
}
double VersaoNF3eParaNumero(TVersaoNF3e v) {
  return NumeroDe(v, kVersoesNF3e);
}
double VersaoBPeParaNumero(TVersaoBPe v) {
  return NumeroDe(v, kVersoesBPe);
}
double VersaoDCeParaNumero(TVersaoDCe v) {
  return NumeroDe(v, kVersoesDCe);
}

std::string ServicoNF(TLayOut l) {
  return EnumeradoParaTexto<TLayOut>(l, kServicosNF);
}
std::string ServicoCT(TLayOutCTe l) {
  return EnumeradoParaTexto<TLayOutCTe>(l, kServicosCT);
}
std::string ServicoMDF(TLayOutMDFe l) {
  return EnumeradoParaTexto<TLayOutMDFe>(l, kServicosMDF);
}
std::string ServicoNFCom(TLayOutNFCom l) {
  return EnumeradoParaTexto<TLayOutNFCom>(l, kServicosNFCom);
}
std::string ServicoNF3e(TLayOutNF3e l) {
  return EnumeradoParaTexto<TLayOutNF3e>(l, kServicosNF3e);
}
std::string ServicoBPe(TLayOutBPe l) {
  return EnumeradoParaTexto<TLayOutBPe>(l, kServicosBPe);
}
std::string ServicoDCe(TLayOutDCe l) {
  return EnumeradoParaTexto<TLayOutDCe>(l, kServicosDCe);
}

// Returns the array by reference, so its 27-element size stays in the type.
const TUF (&TabelaUF())[kNumUFs] {
  return kUFs;
}

// An exact match: "SP" gives 35, while "sp" or " SP" give 0.
int SiglaUFParaCodigo(std::string_view uf) {
  for (const auto& e : kUFs)
    if (uf == e.sigla) return e.codigo;
  return 0;
}

// 35 gives "SP"; a code not in the table, such as 90, gives an empty text.
std::string CodigoParaSiglaUF(int cUF) {
  for (const auto& e : kUFs)
    if (e.codigo == cUF) return e.sigla;
  return {};
}

std::string CodigoParaSiglaUFEstendida(int cUF) {
  // 90 and 91 are the national environment's codes; both answer as DF.
  if (cUF == 90 || cUF == 91) return "DF";
  return CodigoParaSiglaUF(cUF);
}

}  // namespace quorel
