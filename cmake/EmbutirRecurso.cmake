# cmake -DENTRADA=<file> -DSAIDA=<file.cpp> -DSIMBOLO=<identifier> -P EmbutirRecurso.cmake
# Writes a C++ source holding the file's bytes as an array (any bytes: read as hexadecimal),
# followed by one NUL that the size leaves out, so even an empty file gives a valid array.
file(READ "${ENTRADA}" hex HEX)
string(LENGTH "${hex}" digitos)
math(EXPR tamanho "${digitos} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 linha)
string(REGEX REPLACE "(${linha})" "\\1\n" bytes "${bytes}")
file(WRITE "${SAIDA}.tmp"
"// Generated from ${ENTRADA} by cmake/EmbutirRecurso.cmake; do not edit.
#include <cstddef>

namespace quorel::recursos {

extern const unsigned char ${SIMBOLO}[];
extern const std::size_t ${SIMBOLO}Tamanho;

const unsigned char ${SIMBOLO}[] = {
${bytes}0x00};
const std::size_t ${SIMBOLO}Tamanho = ${tamanho};

}  // namespace quorel::recursos
")
file(RENAME "${SAIDA}.tmp" "${SAIDA}")
