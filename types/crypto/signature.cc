/*
 * Packs and unpacks the 97-byte signature: the flag at 0, the signature at 1 to 64, the public key
 * at 65 to 96. The accessors in the header slice by these offsets, so they must change together.
 */
#include "types/crypto/signature.h"

#include <sodium.h>

#include <algorithm>

namespace veln::types {

Signature Signature::from_parts(const Ed25519SignatureBytes& signature,
                                const Ed25519PublicKeyBytes& public_key) {
  Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(SignatureScheme::kEd25519);
  std::copy(signature.begin(), signature.end(), bytes.begin() + 1);
  std::copy(public_key.begin(), public_key.end(), bytes.begin() + 1 + signature.size());
  return Signature(bytes);
}

Result<Signature, CryptoError> Signature::from_bytes(std::span<const std::uint8_t> bytes) {
  // The size test comes first, so an empty input never reaches bytes[0].
  if (bytes.size() != kLength || bytes[0] != static_cast<std::uint8_t>(SignatureScheme::kEd25519)) {
    return Err(CryptoError::InvalidSignature());
  }
  Bytes copy{};
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  return Signature(copy);
}

std::array<std::uint8_t, 32> Signature::SigningDigest(std::span<const std::uint8_t> message_bcs) {
  std::array<std::uint8_t, 32> digest{};
  // The null key makes this unkeyed Blake2b.
  crypto_generichash(digest.data(), digest.size(), message_bcs.data(), message_bcs.size(), nullptr,
                     0);
  return digest;
}

}  // namespace veln::types
