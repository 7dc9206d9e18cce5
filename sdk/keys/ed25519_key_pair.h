// Ed25519KeyPair: an Ed25519 key pair, the 32-byte secret seed and the 32-byte public key derived
// from it (RFC 8032). The pair owns its secret, which is wiped when the pair is dropped; Copy()
// makes an independent pair with its own wiping copy. A pair never changes after it is made.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "types/crypto/crypto_error.h"

namespace veln::keys {

class Ed25519KeyPair {
 public:
  static constexpr std::size_t kSecretBytes = 32;
  using PublicKey = std::array<std::uint8_t, 32>;

  // The pair of a 32-byte secret; any other length fails with InvalidInput.
  static Result<Ed25519KeyPair, types::CryptoError> FromSecret(
      std::span<const std::uint8_t> secret);

  Ed25519KeyPair(Ed25519KeyPair&&) = default;
  Ed25519KeyPair& operator=(Ed25519KeyPair&&) = default;

  std::span<const std::uint8_t> secret() const { return secret_; }
  const PublicKey& public_key() const { return public_key_; }
  Ed25519KeyPair Copy() const { return Ed25519KeyPair(secret_, public_key_); }

 private:
  Ed25519KeyPair(SecureBytes secret, const PublicKey& public_key)
      : secret_(std::move(secret)), public_key_(public_key) {}

  SecureBytes secret_;
  PublicKey public_key_;
};

}  // namespace veln::keys
