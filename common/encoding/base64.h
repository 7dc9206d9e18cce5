// Base64 text of byte strings: the standard alphabet of RFC 4648 ("+" and "/") with "=" padding.
// Validator keys and signatures are shown in this form. Decoding is strict: padding is required,
// no whitespace or other characters are skipped, and the unused bits of the last character must
// be zero, so each byte string has exactly one accepted text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace veln {

enum class Base64Error {
  InvalidText,  // a character outside the alphabet, wrong padding or wrong length
};

std::string_view Message(Base64Error error);

std::string Base64Encode(std::span<const std::uint8_t> bytes);

Result<std::vector<std::uint8_t>, Base64Error> Base64Decode(std::string_view text);

}  // namespace veln
