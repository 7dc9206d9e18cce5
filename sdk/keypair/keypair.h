// Keypair: the library's signing key, one Ed25519 key pair (types::VelnKeyPair) with the ways it
// comes into being (fresh, from a BIP-39 phrase, from 32 raw secret bytes, from its Bech32 text),
// its exports and the signing of transaction data. The pair owns its secret, which is wiped when
// the pair is dropped; copy() makes an independent pair whose secret is wiped on its own drop. A
// pair never changes after it is made, so a shared one may be read from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "types/base/address.h"
#include "types/crypto/key_pair.h"
#include "types/transaction/signed_transaction.h"
#include "types/transaction/transaction_data.h"

namespace veln::sdk::keypair {

// A key that could not be made; message() reads "Key error: " and the reason.
struct KeyError {
  std::string reason;
  std::string message() const { return "Key error: " + reason; }
  friend bool operator==(const KeyError&, const KeyError&) = default;
};

class Keypair {
 public:
  // A key from fresh random entropy (a new 12-word phrase that is not kept).
  static Keypair generate();
  // The key of a BIP-39 English phrase along m/44'/784'/0'/0'/0' with the empty passphrase. Fails
  // with "Invalid mnemonic: {}" or "Key derivation failed: {}".
  static Result<Keypair, KeyError> from_mnemonic(std::string_view phrase);
  // The key of exactly 32 secret bytes; another length fails with "Invalid secret key: {}".
  static Result<Keypair, KeyError> from_secret_key(std::span<const std::uint8_t> secret);
  // The key of its Bech32 "velnprivkey" text; fails with "Failed to decode key: {}".
  static Result<Keypair, KeyError> from_encoded(std::string_view text);

  Keypair(Keypair&&) = default;
  Keypair& operator=(Keypair&&) = default;

  // The Bech32 text; it holds the secret, so the caller owns its handling.
  std::string to_encoded() const;
  // The 32 secret bytes, without the scheme flag.
  SecureBytes to_secret_key() const { return key_.to_bytes_no_flag(); }
  types::VelnAddress address() const;
  Keypair copy() const;
  // The signed transaction of `data` with this key's single signature over the transaction intent.
  // Deterministic: the same key and data give the same transaction.
  types::SignedTransaction sign_transaction(types::TransactionData data) const;

 private:
  explicit Keypair(types::VelnKeyPair key) : key_(std::move(key)) {}

  types::VelnKeyPair key_;
};

}  // namespace veln::sdk::keypair
