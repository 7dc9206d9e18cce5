// Hexadecimal text of byte strings: two digits per byte, high nibble first. Encoding writes
// lowercase; decoding accepts both cases and nothing else (no prefix, no separators).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secure_bytes.h"

namespace veln {

enum class HexError {
  OddLength,         // the text has an odd number of characters
  InvalidCharacter,  // a character is not a hexadecimal digit
};

std::string_view Message(HexError error);

std::string HexEncode(std::span<const std::uint8_t> bytes);

Result<std::vector<std::uint8_t>, HexError> HexDecode(std::string_view text);

// The same decoding for text that carries a secret: the bytes land in a buffer that wipes itself.
Result<SecureBytes, HexError> HexDecodeSecret(std::string_view text);

}  // namespace veln
