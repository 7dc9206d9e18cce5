// The 32 bytes that addresses, object IDs, digests and checksums hold: compared and ordered byte
// by byte, copied freely.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <span>

namespace veln::types {

using Bytes32 = std::array<std::uint8_t, 32>;

inline Bytes32 ToBytes32(std::span<const std::uint8_t, 32> bytes) {
  Bytes32 out{};
  for (std::size_t i = 0; i < 32; ++i) out[i] = bytes[i];
  return out;
}

}  // namespace veln::types
