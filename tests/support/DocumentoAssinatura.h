#pragma once
// Documents for the signing tests and benchmarks: the enveloped-signature template the signing base
// class writes (digest, value and certificate still empty), and an NF-e shaped document around it.

#include <string>
#include <string_view>

namespace quorel::teste {

// The Id of the NF-e documents below.
inline constexpr std::string_view kIdNFe = "NFe35261212345678000195550010000000011000000019";

// The one-line template for `uri` ("#NFe35...", or empty for the whole document): Canonical XML 1.0,
// RSA-SHA1, SHA-1, enveloped. With ComX509 an empty X509Certificate in KeyInfo; `id` becomes the
// Signature's Id attribute when not empty.
std::string ModeloAssinatura(std::string_view uri, bool ComX509 = true, std::string_view id = {});

// <NFe><infNFe Id=kIdNFe versao="4.00">conteudo</infNFe></NFe> in the NF-e namespace; with ComModelo
// the signature template for it follows infNFe.
std::string DocumentoNFe(std::string_view conteudo, bool ComModelo = false);

}  // namespace quorel::teste
