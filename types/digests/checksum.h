// Checksum: the 32-byte checksum of stored weights or data, and DecryptionKey: the 32-byte key of
// a model's weights. Both have the digest's BCS form (0x20 and the bytes) and Python form (Base58).
#pragma once

#include <span>

#include "common/result.h"
#include "types/crypto/crypto_error.h"
#include "types/digests/digest.h"

namespace veln::types {

class Checksum : public NamedDigest<"Checksum"> {
 public:
  using NamedDigest::NamedDigest;
  Checksum(const NamedDigest& digest) : NamedDigest(digest) {}  // NOLINT: read back by BCS

  // Exactly 32 bytes; any other length is the signature library's invalid-input error.
  static Result<Checksum, CryptoError> from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != Digest::kLength) return Err(CryptoError::InvalidInput());
    return Checksum(ToBytes32(std::span<const std::uint8_t, 32>(bytes.data(), 32)));
  }
  static bcs::ReadResult<Checksum> BcsRead(bcs::Reader& reader) {
    VELN_TRY(NamedDigest digest, NamedDigest::BcsRead(reader));
    return Checksum(digest);
  }
};

// The key is wiped when the value is dropped.
class DecryptionKey : public NamedDigest<"DecryptionKey"> {
 public:
  using NamedDigest::NamedDigest;
  DecryptionKey(const NamedDigest& digest) : NamedDigest(digest) {}  // NOLINT: read back by BCS
  DecryptionKey(const DecryptionKey&) = default;
  DecryptionKey& operator=(const DecryptionKey&) = default;
  ~DecryptionKey() { Wipe(); }

  static bcs::ReadResult<DecryptionKey> BcsRead(bcs::Reader& reader) {
    VELN_TRY(NamedDigest digest, NamedDigest::BcsRead(reader));
    return DecryptionKey(digest);
  }
};

}  // namespace veln::types
