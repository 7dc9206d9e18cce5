#include "sdk/keys/ed25519_key_pair.h"

#include <sodium.h>

#include "sdk/keys/sodium_ready.h"

namespace veln::keys {

Result<Ed25519KeyPair, std::string> Ed25519KeyPair::FromSecret(std::span<const std::uint8_t> secret) {
  static constexpr const char* kInvalidInput = "Invalid value was given to the function";
  if (secret.size() != kSecretBytes) return Err(std::string(kInvalidInput));
  EnsureSodium();
  // libsodium's secret key is the seed followed by the public key; only its public half is kept.
  SecureBytes expanded(crypto_sign_SECRETKEYBYTES);
  PublicKey public_key;
  if (crypto_sign_seed_keypair(public_key.data(), expanded.data(), secret.data()) != 0) {
    return Err(std::string(kInvalidInput));
  }
  return Ed25519KeyPair(SecureBytes::CopyOf(secret), public_key);
}

}  // namespace veln::keys
