/*
 * Reports what is at a path without following links, and builds the refusal message for any
 * destination that is not a regular file.
 */
#include "xml/TipoCaminho.h"

#include <sys/stat.h>

namespace quorel {

TTipoCaminho TipoDoCaminho(const std::string& caminho) noexcept {
  struct stat info {};
  // lstat examines a link itself rather than its target; any failure counts as absent.
  if (::lstat(caminho.c_str(), &info) != 0) return TTipoCaminho::tcAusente;
  if (S_ISREG(info.st_mode)) return TTipoCaminho::tcArquivoComum;
  if (S_ISDIR(info.st_mode)) return TTipoCaminho::tcPasta;
  if (S_ISLNK(info.st_mode)) return TTipoCaminho::tcLink;
  if (S_ISFIFO(info.st_mode)) return TTipoCaminho::tcFifo;
  if (S_ISSOCK(info.st_mode)) return TTipoCaminho::tcSoquete;
  // Whatever kind is left (character or block device) counts as a device.
  return TTipoCaminho::tcDispositivo;
}

std::string_view NomeTipoCaminho(TTipoCaminho t) noexcept {
  switch (t) {
    case TTipoCaminho::tcPasta:
      return "uma pasta";
    case TTipoCaminho::tcLink:
      return "um link simbólico";
    case TTipoCaminho::tcDispositivo:
      return "um dispositivo";
    case TTipoCaminho::tcFifo:
      return "um FIFO";
    case TTipoCaminho::tcSoquete:
      return "um soquete";
    case TTipoCaminho::tcAusente:
    case TTipoCaminho::tcArquivoComum:
      break;
  }
  return {};
}

std::string DestinoRecusado(const std::string& caminho) {
  const std::string_view tipo = NomeTipoCaminho(TipoDoCaminho(caminho));
  if (tipo.empty()) return {};
  // E.g. a FIFO gives "é um FIFO, não um arquivo comum; nada foi alterado".
  return "é " + std::string(tipo) + ", não um arquivo comum; nada foi alterado";
}

}  // namespace quorel
