/*
 * Recovers transport facts from exceptions, names TLS alert descriptions, and tells which alerts
 * mean the client's certificate was refused.
 */
#include "security/FatosTransporte.h"

namespace quorel {

std::shared_ptr<const TFatosTransporte> FatosDaExcecao(const std::exception* e) noexcept {
  // Null when the exception carries no details, or details of another kind.
  return std::dynamic_pointer_cast<const TFatosTransporte>(DetalhesDaExcecao(e));
}

const TFatosTransporte* FatosTransporte(const EZeltDFeException& e) noexcept {
  // The pointer is borrowed from e's details, not owned, and is null when they are absent or of
  // another type.
  return dynamic_cast<const TFatosTransporte*>(e.Detalhes().get());
}

std::string NomeAlertaTLS(int descricao) {
  // TLS 1.2/1.3 alert descriptions (RFC 8446 §6), the names as the RFC spells them.
  switch (descricao) {
    case 0:
      return "close_notify";
    case 10:
      return "unexpected_message";
    case 20:
      return "bad_record_mac";
    case 22:
      return "record_overflow";
    case 40:
      return "handshake_failure";
    case 42:
      return "bad_certificate";
    case 43:
      return "unsupported_certificate";
    case 44:
      return "certificate_revoked";
    case 45:
      return "certificate_expired";
    case 46:
      return "certificate_unknown";
    case 47:
      return "illegal_parameter";
    case 48:
      return "unknown_ca";
    case 49:
      return "access_denied";
    case 50:
      return "decode_error";
    case 51:
      return "decrypt_error";
    case 70:
      return "protocol_version";
    case 71:
      return "insufficient_security";
    case 80:
      return "internal_error";
    case 86:
      return "inappropriate_fallback";
    case 90:
      return "user_canceled";
    case 109:
      return "missing_extension";
    case 110:
      return "unsupported_extension";
    case 112:
      return "unrecognized_name";
    case 116:
      return "certificate_required";
    case 120:
      return "no_application_protocol";
    default:
      // An unlisted number stays visible: 99 gives "alerta 99".
      return "alerta " + std::to_string(descricao);
  }
}

bool AlertaRecusaCertificado(int descricao) {
  // Only alerts about the certificate or access count; handshake_failure (40) returns false.
  switch (descricao) {
    case 42:   // bad_certificate
    case 43:   // unsupported_certificate
    case 44:   // certificate_revoked
    case 45:   // certificate_expired
    case 46:   // certificate_unknown
    case 48:   // unknown_ca
    case 49:   // access_denied
    case 116:  // certificate_required
      return true;
    default:
      return false;
  }
}

}  // namespace quorel
