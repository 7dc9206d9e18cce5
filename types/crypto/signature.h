// Ed25519 signatures as the chain carries them. Signature: the 97 bytes flag 0x00, the 64-byte
// signature and the signer's 32-byte public key. PublicKey and CompressedSignature: the key and the
// bare 64-byte signature as the members of a multisig hold them (an enumeration with the single
// kind Ed25519, tag 0x00, then the raw bytes). Signatures are accepted on shape alone; nothing on
// the client verifies them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/result.h"
#include "types/bcs/encode.h"
#include "types/crypto/crypto_error.h"
#include "types/record/declare.h"

namespace veln::types {

// The first byte of every serialised signature and of a key pair's byte form.
enum class SignatureScheme : std::uint8_t { kEd25519 = 0x00, kBls12381 = 0x01, kMultiSig = 0x02 };

using Ed25519PublicKeyBytes = std::array<std::uint8_t, 32>;
using Ed25519SignatureBytes = std::array<std::uint8_t, 64>;

struct PublicKey : record::Enum<"PublicKey", record::NewtypeKind<"Ed25519", Ed25519PublicKeyBytes>> {
  using Enum::Enum;
  static PublicKey ed25519(const Ed25519PublicKeyBytes& bytes) {
    return PublicKey(record::NewtypeKind<"Ed25519", Ed25519PublicKeyBytes>{bytes});
  }
  const Ed25519PublicKeyBytes& bytes() const { return std::get<0>(value).value; }
  SignatureScheme flag() const { return SignatureScheme::kEd25519; }
};

struct CompressedSignature
    : record::Enum<"CompressedSignature", record::NewtypeKind<"Ed25519", Ed25519SignatureBytes>> {
  using Enum::Enum;
  static CompressedSignature ed25519(const Ed25519SignatureBytes& bytes) {
    return CompressedSignature(record::NewtypeKind<"Ed25519", Ed25519SignatureBytes>{bytes});
  }
  const Ed25519SignatureBytes& bytes() const { return std::get<0>(value).value; }
};

class Signature {
 public:
  static constexpr std::size_t kLength = 97;
  using Bytes = std::array<std::uint8_t, kLength>;

  // The 97 bytes of a signature and its signer's key.
  static Signature from_parts(const Ed25519SignatureBytes& signature,
                              const Ed25519PublicKeyBytes& public_key);
  // Flag 0x00 and exactly 97 bytes; anything else is InvalidSignature. Nothing is verified.
  static Result<Signature, CryptoError> from_bytes(std::span<const std::uint8_t> bytes);

  // The signature over an intent message (types/transaction/intent_message.h): the message's BCS
  // bytes are hashed with Blake2b-256 and the 32-byte hash is what the signer signs. Signing is
  // deterministic and cannot fail. The message type is a parameter so that keys and signatures
  // depend on no record they sign.
  template <class IntentMessage, class Signer>
  static Signature new_secure(const IntentMessage& message, const Signer& signer) {
    // An intent message held in memory always encodes (fixed, shallow nesting; bounded sequences).
    return signer.sign(SigningDigest(bcs::Encode(message).value()));
  }
  // Blake2b-256 of a message's BCS bytes.
  static std::array<std::uint8_t, 32> SigningDigest(std::span<const std::uint8_t> message_bcs);

  const Bytes& as_bytes() const { return bytes_; }
  std::span<const std::uint8_t, 64> signature_bytes() const {
    return std::span<const std::uint8_t, kLength>(bytes_).subspan<1, 64>();
  }
  std::span<const std::uint8_t, 32> public_key_bytes() const {
    return std::span<const std::uint8_t, kLength>(bytes_).subspan<65, 32>();
  }

  friend bool operator==(const Signature&, const Signature&) = default;

 private:
  explicit Signature(const Bytes& bytes) : bytes_(bytes) {}
  Bytes bytes_;
};

}  // namespace veln::types
