/*
 * Keeps a password scrambled under a key taken from the clock: Definir scrambles under a fresh
 * key, Clara scrambles again with the same key to get the clear text back, and Limpar and the
 * destructor wipe the stored bytes.
 */
#include "security/SenhaEmbaralhada.h"

#include <cstdio>

#include "xml/Bytes.h"
#include "xml/DataHora.h"

namespace quorel {

TSenhaEmbaralhada::~TSenhaEmbaralhada() {
  Limpar();
}

std::string ChaveDoRelogio() {
  const TDataHora agora = TDataHora::Agora();
  char texto[16];
  // Each field has a fixed width, so the key is 9 digits: 14:05:09.042 gives "140509042".
  std::snprintf(texto, sizeof texto, "%02d%02d%02d%03d", agora.Hora(), agora.Minuto(), agora.Segundo(),
                agora.Milissegundo());
  return texto;
}

bool TSenhaEmbaralhada::Definir(std::string_view clara) {
  // Scrambling the new text under the stored key and comparing bytes finds an unchanged password
  // without unscrambling the old one; an empty key means nothing is stored.
  if (!FK.empty() && EmbaralharSenha(clara, FK) == FSenha) return false;
  FK = ChaveDoRelogio();
  ApagarSegredo(FSenha);
  FSenha = EmbaralharSenha(clara, FK);
  return true;
}

TTextoSecreto TSenhaEmbaralhada::Clara() const {
  return TTextoSecreto(EmbaralharSenha(FSenha, FK));
}

void TSenhaEmbaralhada::Limpar() {
  ApagarSegredo(FSenha);
  FK.clear();
}

}  // namespace quorel
