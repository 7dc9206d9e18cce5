#include "sdk/keypair/keypair.h"

#include <utility>
#include <vector>

#include "sdk/keys/internal_failure.h"
#include "sdk/keys/key_derive.h"
#include "types/crypto/signature.h"
#include "types/intent/intent.h"

namespace veln::sdk::keypair {
namespace {

// The flag of an Ed25519 key in the byte form of types::VelnKeyPair.
constexpr std::uint8_t kEd25519Flag = 0x00;

// The pair of raw secret bytes, through the flagged byte form; the flagged copy wipes itself.
Result<types::VelnKeyPair, types::KeyPairError> FromSecret(std::span<const std::uint8_t> secret) {
  SecureBytes flagged;
  flagged.reserve(1 + secret.size());
  flagged.push_back(kEd25519Flag);
  flagged.insert(flagged.end(), secret.begin(), secret.end());
  return types::VelnKeyPair::from_bytes(flagged);
}

// A derived secret always has 32 bytes, and every 32-byte value is a key.
types::VelnKeyPair FromDerived(const keys::Ed25519KeyPair& derived) {
  auto key = FromSecret(derived.secret());
  if (!key.ok()) keys::InternalFailure("derived key rejected");
  return std::move(key).value();
}

}  // namespace

Keypair Keypair::generate() {
  auto generated = keys::GenerateNewKey(keys::SignatureScheme::kEd25519, std::nullopt, std::nullopt);
  if (!generated.ok()) keys::InternalFailure("key generation failed");
  return Keypair(FromDerived(generated.value().key_pair));
}

Result<Keypair, KeyError> Keypair::from_mnemonic(std::string_view phrase) {
  auto derived = keys::KeyPairFromMnemonic(phrase);
  if (!derived.ok()) return Err(KeyError{std::move(derived).error()});
  return Keypair(FromDerived(derived.value().key_pair));
}

Result<Keypair, KeyError> Keypair::from_secret_key(std::span<const std::uint8_t> secret) {
  if (secret.size() != types::VelnKeyPair::kSecretLength) {
    return Err(KeyError{"Invalid secret key: Invalid value was given to the function"});
  }
  auto key = FromSecret(secret);
  if (!key.ok()) return Err(KeyError{"Invalid secret key: " + key.error().message()});
  return Keypair(std::move(key).value());
}

Result<Keypair, KeyError> Keypair::from_encoded(std::string_view text) {
  auto key = types::VelnKeyPair::decode(text);
  if (!key.ok()) return Err(KeyError{"Failed to decode key: " + key.error().message()});
  return Keypair(std::move(key).value());
}

std::string Keypair::to_encoded() const {
  auto text = key_.encode();
  if (!text.ok()) keys::InternalFailure("key encoding failed");
  return std::move(text).value();
}

types::VelnAddress Keypair::address() const {
  return types::VelnAddress::from_ed25519_public_key(key_.public_key().bytes());
}

Keypair Keypair::copy() const {
  auto copied = FromSecret(to_secret_key());
  if (!copied.ok()) keys::InternalFailure("key copy rejected");
  return Keypair(std::move(copied).value());
}

types::SignedTransaction Keypair::sign_transaction(types::TransactionData data) const {
  const types::IntentMessage message{types::Intent::veln_transaction(), data};
  std::vector<types::Signature> signatures{types::Signature::new_secure(message, key_)};
  return types::SignedTransactionFromData(std::move(data), signatures);
}

}  // namespace veln::sdk::keypair
