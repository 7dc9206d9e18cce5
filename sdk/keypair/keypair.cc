/*
 * Wraps the key layer's key pairs: each way of making a Keypair gets a VelnKeyPair from that layer
 * and moves it in. Failures that depend on the caller's input come back as a KeyError with the
 * reason as text, while failures in generating, encoding or copying a key go to InternalFailure.
 */
#include "sdk/keypair/keypair.h"

#include <utility>
#include <vector>

#include "keys/internal_failure.h"
#include "keys/key_derive.h"
#include "types/crypto/signature.h"
#include "types/transaction/intent_message.h"

namespace veln::sdk::keypair {
Keypair Keypair::generate() {
  auto generated = keys::GenerateNewKey(keys::SignatureScheme::kEd25519, std::nullopt, std::nullopt);
  if (!generated.ok()) keys::InternalFailure("key generation failed");
  return Keypair(std::move(generated.value().key_pair));
}

Result<Keypair, KeyError> Keypair::from_mnemonic(std::string_view phrase) {
  auto derived = keys::KeyPairFromMnemonic(phrase);
  // The reason is passed on as it stands, whereas from_secret_key and from_encoded put their own
  // prefix before it.
  if (!derived.ok()) return Err(KeyError{derived.error().message()});
  return Keypair(std::move(derived.value().key_pair));
}

Result<Keypair, KeyError> Keypair::from_secret_key(std::span<const std::uint8_t> secret) {
  // The length is checked before the bytes are handed on, so a wrong length gets this fixed
  // reason.
  if (secret.size() != types::VelnKeyPair::kSecretLength) {
    return Err(KeyError{"Invalid secret key: Invalid value was given to the function"});
  }
  auto key = types::VelnKeyPair::from_secret(secret);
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
  // The temporary secret buffer lives until the end of this statement, so it outlasts the call
  // that reads it.
  auto copied = types::VelnKeyPair::from_secret(to_secret_key());
  if (!copied.ok()) keys::InternalFailure("key copy rejected");
  return Keypair(std::move(copied).value());
}

types::SignedTransaction Keypair::sign_transaction(types::TransactionData data) const {
  const types::IntentMessage message{types::Intent::veln_transaction(), data};
  // The signature is made before the return statement moves the data into the transaction.
  std::vector<types::Signature> signatures{types::Signature::new_secure(message, key_)};
  return types::SignedTransactionFromData(std::move(data), signatures);
}

}  // namespace veln::sdk::keypair
