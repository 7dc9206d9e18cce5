#include "sdk/keys/ed25519_key_pair.h"

#include <sodium.h>

#include "sdk/keys/sodium_ready.h"

namespace veln::keys {

Result<Ed25519KeyPair, types::CryptoError> Ed25519KeyPair::FromSecret(
    std::span<const std::uint8_t> secret) {
  if (secret.size() != kSecretBytes) return Err(types::CryptoError::InvalidInput());
  EnsureSodium();
  // libsodium's secret key is the seed followed by the public key; only its public half is kept.
  SecureBytes expanded(crypto_sign_SECRETKEYBYTES);
  PublicKey public_key;
  if (crypto_sign_seed_keypair(public_key.data(), expanded.data(), secret.data()) != 0) {
    return Err(types::CryptoError::InvalidInput());
  }
  return Ed25519KeyPair(SecureBytes(secret.begin(), secret.end()), public_key);
}

}  // namespace veln::keys
