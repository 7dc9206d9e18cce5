// MultiSig: up to ten member signatures under a weighted set of Ed25519 keys with a threshold. The
// library never makes one; it reads multisigs from the signed transactions callers hand in, checks
// their shape (nothing is verified), keeps them and writes them back. The byte form (flag 0x02 and
// the BCS bytes) is computed on first request and kept with the value; concurrent first requests
// compute it once, and a copy keeps a filled cache.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/result.h"
#include "types/crypto/crypto_error.h"
#include "types/crypto/signature.h"
#include "types/record/declare.h"

namespace veln::types {

struct MultiSigPublicKey {
  static constexpr std::string_view kName = "MultiSigPublicKey";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("pk_map", &MultiSigPublicKey::pk_map),
                      Field("threshold", &MultiSigPublicKey::threshold)};
  }
  std::vector<std::pair<PublicKey, std::uint8_t>> pk_map;  // (key, weight)
  std::uint16_t threshold = 0;
  friend bool operator==(const MultiSigPublicKey&, const MultiSigPublicKey&) = default;
};

// The byte form of a multisig, filled at most once: the first caller computes it under the lock
// while concurrent callers wait, and later callers get the same bytes. Not part of any encoding or
// comparison.
class ByteFormCache {
 public:
  ByteFormCache() = default;
  ByteFormCache(const ByteFormCache& other) : bytes_(other.Load()) {}
  ByteFormCache& operator=(const ByteFormCache& other) {
    auto bytes = other.Load();
    std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
    return *this;
  }

  // The stored bytes, computed with `fill` on the first call.
  template <class Fill>
  std::span<const std::uint8_t> Get(Fill&& fill) const {
    std::lock_guard lock(mutex_);
    if (!bytes_) bytes_ = std::make_shared<const std::vector<std::uint8_t>>(fill());
    return *bytes_;
  }
  friend bool operator==(const ByteFormCache&, const ByteFormCache&) { return true; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> Load() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

  mutable std::mutex mutex_;
  mutable std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

class MultiSig {
 public:
  static constexpr std::string_view kName = "MultiSig";
  static constexpr std::size_t kMaxKeys = 10;
  static constexpr std::uint16_t kMaxBitmap = 1023;
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("sigs", &MultiSig::sigs), Field("bitmap", &MultiSig::bitmap),
                      Field("multisig_public_key", &MultiSig::multisig_public_key)};
  }

  std::vector<CompressedSignature> sigs;
  std::uint16_t bitmap = 0;  // which keys of pk_map signed
  MultiSigPublicKey multisig_public_key;

  // Flag 0x02 and the BCS of a multisig: a wrong flag is InvalidInput, bytes that do not decode
  // (trailing bytes included) are InvalidSignature, a multisig that breaks a rule is InvalidInput.
  static Result<MultiSig, CryptoError> from_bytes(std::span<const std::uint8_t> bytes);
  // The structural rules: 1 to 10 keys, no duplicate key, weights 1 to 255, threshold 1 up to the
  // sum of the weights, at least one and at most as many member signatures as keys, bitmap below
  // 1024. A breach is InvalidInput.
  Result<MultiSig, CryptoError> init_and_validate() const;
  // 0x02 followed by the BCS bytes; computed once and kept.
  std::span<const std::uint8_t> as_bytes() const;

  friend bool operator==(const MultiSig&, const MultiSig&) = default;

 private:
  ByteFormCache byte_form_;
};

}  // namespace veln::types
