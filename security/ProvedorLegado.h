#pragma once
// OpenSSL's legacy provider (RC2-40 and other old PKCS#12 ciphers), loaded at most once per process.

namespace quorel {

// Loads the "legacy" and "default" providers into the default library context the first time it is
// called (loading one provider explicitly turns off the implicit default, hence both); later calls do
// nothing. Thread-safe. The providers are unloaded at process exit. False when the legacy provider is
// not available on this machine.
bool GarantirProvedorLegado();

}  // namespace quorel
