// VelnKeyPair: an Ed25519 key pair (the 32-byte secret seed and the public key derived from it,
// RFC 8032), the only scheme a user key has. Byte form: the flag 0x00 and the 32 secret bytes.
// Text form: Bech32 (BIP-173, not Bech32m) with the human-readable part "velnprivkey", 71
// characters. The pair owns its secret in a buffer that is wiped when the pair is dropped; it is
// move-only and has no printable form, so the secret reaches no log or error text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "types/crypto/signature.h"

namespace veln::types {

// Why a key pair could not be read from bytes or text; message() is the whole text.
struct KeyPairError {
  std::string text;
  const std::string& message() const { return text; }
  friend bool operator==(const KeyPairError&, const KeyPairError&) = default;
};

class VelnKeyPair {
 public:
  static constexpr std::size_t kSecretLength = 32;

  // Empty: "Invalid length". Flag 0x00: exactly 32 secret bytes must follow ("Invalid value was
  // given to the function" otherwise). Flag 0x01 or 0x02: "Invalid flag byte". Other flags:
  // "Invalid bytes".
  static Result<VelnKeyPair, KeyPairError> from_bytes(std::span<const std::uint8_t> bytes);
  // The pair of a 32-byte secret seed without the flag ("Invalid value was given to the
  // function" for any other length): the form key derivation hands out.
  static Result<VelnKeyPair, KeyPairError> from_secret(std::span<const std::uint8_t> secret);
  // The pair of a Bech32 text. A text that is not valid Bech32 under "velnprivkey" (a Bech32m
  // checksum included) fails with "Invalid value was given to the function"; the decoded bytes then
  // go through from_bytes.
  static Result<VelnKeyPair, KeyPairError> decode(std::string_view text);

  VelnKeyPair(VelnKeyPair&&) = default;
  VelnKeyPair& operator=(VelnKeyPair&&) = default;

  // The Bech32 text; it holds the secret, so the caller owns its handling.
  Result<std::string, KeyPairError> encode() const;
  // The 32 secret bytes without the flag, in a buffer that wipes itself.
  SecureBytes to_bytes_no_flag() const { return secret_; }
  PublicKey public_key() const { return PublicKey::ed25519(public_key_); }
  // The 97-byte signature of `message` (RFC 8032 Ed25519; deterministic).
  Signature sign(std::span<const std::uint8_t> message) const;

 private:
  VelnKeyPair(SecureBytes secret, const Ed25519PublicKeyBytes& public_key)
      : secret_(std::move(secret)), public_key_(public_key) {}

  SecureBytes secret_;
  Ed25519PublicKeyBytes public_key_;
};

}  // namespace veln::types
