#pragma once
// Text, path and number helpers. Texts are UTF-8 std::string; lengths and positions count
// characters (code points) unless a function says it works on bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorel {

bool TextoVazio(std::string_view s);
bool TextoPreenchido(std::string_view s);
std::string Aparar(std::string_view s);  // trims blanks and control characters at both ends
// ASCII letters only: the callers compare tags, codes and declarations.
std::string Maiusculas(std::string_view s);
std::string Minusculas(std::string_view s);
// Characters (code points; an invalid UTF-8 byte counts as one).
std::size_t ContarCaracteres(std::string_view s);
std::string_view CaracteresIniciais(std::string_view s, std::size_t n);
// The longest start of s of at most `bytes` bytes that does not split a character.
std::string_view CortarEmBytes(std::string_view s, std::size_t bytes);
std::string SoDigitos(std::string_view s);
bool ApenasDigitos(std::string_view s);
std::string CompletarEsquerda(std::string_view s, int n, char c);
std::string ZerosAEsquerda(std::int64_t i, int n);
std::string NumeroComZeros(std::int64_t i, int n);
std::string ComBarraFinal(std::string_view p);
std::string PastaDoPrograma();
std::string RemoverTexto(std::string_view s, std::string_view t);
std::string TextoEntre(std::string_view s, std::string_view inicio, std::string_view fim);
bool ComecaComItemDaLista(std::string_view s, std::string_view lista);
// Byte positions, 1-based; 0 when not found.
std::size_t PosicaoAPartirDe(std::string_view sub, std::string_view s, std::size_t inicio);
std::string TrocarQuebrasDeLinha(std::string_view s, std::string_view troca);
std::string SemAcentos(std::string_view s);
std::string SubstituirTodos(std::string_view s, std::string_view de, std::string_view para);

double TextoParaReal(std::string_view s, double padrao);
std::string RealParaTexto(std::string_view separador, std::string_view mascara, double x);
std::string MascaraDecimais(int n, bool milhar = false);

// CPF check digits (digits only, exactly 11; the CNPJ's are in CNPJ.h).
bool ValidarCPF(std::string_view cpf);

}  // namespace quorel
