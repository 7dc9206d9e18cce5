/*
 * Turns flagged bytes into a checked multisig and back. from_bytes decodes what follows the flag
 * and passes it through init_and_validate, which returns a copy; as_bytes puts the flag back
 * before the encoding and caches the outcome. A filled cache is not recomputed when a public field
 * changes, so set the fields before the first as_bytes call.
 */
#include "types/multisig/multisig.h"

#include <algorithm>

#include "types/bcs/decode.h"
#include "types/bcs/encode.h"

namespace veln::types {

Result<MultiSig, CryptoError> MultiSig::from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes[0] != static_cast<std::uint8_t>(SignatureScheme::kMultiSig)) {
    return Err(CryptoError::InvalidInput());
  }
  auto decoded = bcs::Decode<MultiSig>(bytes.subspan(1));
  if (!decoded.ok()) return Err(CryptoError::InvalidSignature());
  return decoded->init_and_validate();
}

Result<MultiSig, CryptoError> MultiSig::init_and_validate() const {
  const auto& keys = multisig_public_key.pk_map;
  const std::uint16_t threshold = multisig_public_key.threshold;
  // Wider than the one-byte weights: 100 + 100 + 100 gives 300, which eight bits would cut to 44.
  unsigned weight_sum = 0;
  for (const auto& [key, weight] : keys) weight_sum += weight;
  const bool has_zero_weight =
      std::any_of(keys.begin(), keys.end(), [](const auto& entry) { return entry.second == 0; });
  bool has_duplicate_key = false;
  for (std::size_t i = 0; i < keys.size() && !has_duplicate_key; ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      if (keys[i].first == keys[j].first) has_duplicate_key = true;
    }
  }
  // 1023 is ten set bits, one for each key kMaxKeys allows, so the two limits change together.
  const bool valid = !sigs.empty() && sigs.size() <= keys.size() && bitmap <= kMaxBitmap &&
                     !keys.empty() && keys.size() <= kMaxKeys && threshold != 0 &&
                     !has_zero_weight && weight_sum >= threshold && !has_duplicate_key;
  if (!valid) return Err(CryptoError::InvalidInput());
  return *this;
}

std::span<const std::uint8_t> MultiSig::as_bytes() const {
  // The lambda runs under the cache's non-recursive lock and must not call as_bytes itself.
  return byte_form_.Get([this] {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(SignatureScheme::kMultiSig)};
    bcs::ByteSink sink;
    bcs::Writer writer(sink);
    bcs::Write(writer, *this);
    bytes.insert(bytes.end(), sink.bytes().begin(), sink.bytes().end());
    return bytes;
  });
}

}  // namespace veln::types
