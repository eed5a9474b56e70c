#pragma once
// Decoded PKCS#12 contents shared by the whole process: every component and thread that opens the
// same file bytes with the same password gets the same certificate, chain and key, decoded once
// (the password's key derivation is the costly part of a call). The contents are immutable; the
// key lives while any holder does and is freed with the last one.

#include <memory>
#include <string_view>

#include "security/TArquivoPKCS12.h"

namespace quorel {

// The decoded contents of the bytes opened with the password, from the process's cache when the
// same bytes and password were opened before and are still held. Raises what AbrirPKCS12 raises
// (a failure is never cached). Safe to call from any thread; a second caller with the same bytes
// and password waits for the first decode instead of repeating it.
std::shared_ptr<const TConteudoPKCS12> AbrirPKCS12Compartilhado(std::string_view dados,
                                                                std::string_view senha,
                                                                std::string_view origem);

}  // namespace quorel
