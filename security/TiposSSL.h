#pragma once
// Enumerations of the certificate and transport facade.

namespace quorel {

// Which back end the facade uses.
enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap };
// Key held in software (A1) or on a hardware token or card (A3).
enum class TSSLTipoCertificado { tpcA1, tpcA3 };
enum class TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum class TSSLHashOutput { outHexa, outBase64, outBinary };

}  // namespace quorel
