/*
 * Turns an Ed25519 secret seed into a usable pair and back into text. Text goes through decode to
 * from_bytes, which strips the flag, and on to from_secret, where the public key is derived.
 * encode reverses that path from the stored seed. sign rebuilds libsodium's 64-byte key for each
 * call, so just the seed and public key are kept.
 */
#include "types/crypto/key_pair.h"

#include <sodium.h>

#include <cstdlib>

#include "common/encoding/bech32.h"

namespace veln::types {
namespace {

constexpr std::string_view kHrp = "velnprivkey";

// libsodium picks its implementations once per process before first use; failing that leaves
// nothing to sign with, which no caller can recover from.
void EnsureSodium() {
  // sodium_init returns 0 the first time and 1 when already initialised, so only a negative result
  // is a failure. The static makes the call run once, even with several threads.
  static const bool ready = sodium_init() >= 0;
  if (!ready) std::abort();
}

KeyPairError InvalidInput() { return {CryptoError::InvalidInput().message()}; }

}  // namespace

Result<VelnKeyPair, KeyPairError> VelnKeyPair::from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Err(KeyPairError{"Invalid length"});
  switch (static_cast<SignatureScheme>(bytes[0])) {
    case SignatureScheme::kEd25519: break;
    case SignatureScheme::kBls12381:
    case SignatureScheme::kMultiSig: return Err(KeyPairError{"Invalid flag byte"});
    default: return Err(KeyPairError{"Invalid bytes"});
  }
  return from_secret(bytes.subspan(1));
}

Result<VelnKeyPair, KeyPairError> VelnKeyPair::from_secret(std::span<const std::uint8_t> secret) {
  // libsodium reads 32 bytes from a bare pointer, so the length must be checked before the call.
  if (secret.size() != kSecretLength) return Err(InvalidInput());
  EnsureSodium();
  // libsodium's expanded secret key is the seed followed by the public key; only the seed is kept.
  SecureBytes expanded(crypto_sign_SECRETKEYBYTES);
  Ed25519PublicKeyBytes public_key{};
  if (crypto_sign_seed_keypair(public_key.data(), expanded.data(), secret.data()) != 0) {
    return Err(InvalidInput());
  }
  return VelnKeyPair(SecureBytes(secret.begin(), secret.end()), public_key);
}

Result<VelnKeyPair, KeyPairError> VelnKeyPair::decode(std::string_view text) {
  auto decoded = Bech32Decode(text);
  if (!decoded.ok() || decoded->hrp != kHrp) return Err(InvalidInput());
  return from_bytes(decoded->data);
}

Result<std::string, KeyPairError> VelnKeyPair::encode() const {
  SecureBytes bytes;
  // Reserving all 33 bytes first keeps the secret in one buffer, with no reallocation. They become
  // 53 Bech32 characters; with the 11-character prefix, the separator and 6 checksum characters
  // that makes 71.
  bytes.reserve(1 + kSecretLength);
  bytes.push_back(static_cast<std::uint8_t>(SignatureScheme::kEd25519));
  bytes.insert(bytes.end(), secret_.begin(), secret_.end());
  auto text = Bech32Encode(kHrp, bytes);
  if (!text.ok()) return Err(KeyPairError{std::string(Message(text.error()))});
  return std::move(text).value();
}

Signature VelnKeyPair::sign(std::span<const std::uint8_t> message) const {
  EnsureSodium();
  SecureBytes expanded;
  expanded.reserve(crypto_sign_SECRETKEYBYTES);
  expanded.insert(expanded.end(), secret_.begin(), secret_.end());
  expanded.insert(expanded.end(), public_key_.begin(), public_key_.end());
  Ed25519SignatureBytes signature{};
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), expanded.data());
  return Signature::from_parts(signature, public_key_);
}

}  // namespace veln::types
