/*
 * Writes and reads 32-bit integers as groups of seven bits; all writing goes through one encoder,
 * and reading refuses what that encoder would not produce.
 */
#include "common/encoding/uleb128.h"

namespace veln {

std::string_view Message(Uleb128Error error) {
  switch (error) {
    case Uleb128Error::UnexpectedEnd:
      return "unexpected end of input";
    case Uleb128Error::NotMinimal:
      return "ULEB128 encoding was not minimal in size";
    case Uleb128Error::Overflow:
      return "ULEB128-encoded integer did not fit in the target size";
  }
  return "invalid ULEB128 value";
}

Uleb128Bytes::Uleb128Bytes(std::uint32_t value) {
  // The body runs at least once, so 0 takes one byte. 300 becomes 0xAC 0x02: its low seven bits,
  // 0x2C, with the top bit set, then 2.
  do {
    std::uint8_t group = value & 0x7F;
    value >>= 7;
    if (value != 0) group |= 0x80;
    bytes_[size_++] = group;
  } while (value != 0);
}

void AppendUleb128(std::uint32_t value, std::vector<std::uint8_t>& out) {
  Uleb128Bytes encoded(value);
  out.insert(out.end(), encoded.bytes().begin(), encoded.bytes().end());
}

Result<Uleb128Value, Uleb128Error> ReadUleb128(std::span<const std::uint8_t> input) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kMaxUleb128Length; ++i) {
    if (i == input.size()) return Err(Uleb128Error::UnexpectedEnd);
    std::uint8_t byte = input[i];
    // The fifth byte is shifted by 28 and can reach bit 34, so 64 bits are needed for the overflow
    // test below: a fifth byte of 0x10 already gives 2^32.
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) != 0) continue;
    // 0x80 0x00 would be a second spelling of 0, whose one accepted form is a lone zero byte.
    if (i > 0 && byte == 0) return Err(Uleb128Error::NotMinimal);
    if (value > UINT32_MAX) return Err(Uleb128Error::Overflow);
    return Uleb128Value{static_cast<std::uint32_t>(value), i + 1};
  }
  // A fifth byte with its top bit set announces a sixth byte: more than 32 bits.
  return Err(Uleb128Error::Overflow);
}

}  // namespace veln
