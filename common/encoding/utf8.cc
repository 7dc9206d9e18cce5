/*
 * ICU's macros read one code point at index i and move i past it, so neither loop has an increment
 * of its own.
 */
#include "common/encoding/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace veln {

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string ToValidUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::string out;
  // A stray byte grows from one byte to the three of U+FFFD, so the two spare bytes cover one such
  // replacement; further ones may reallocate.
  out.reserve(bytes.size() + 2);
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(data, i, length, c);
    char encoded[U8_MAX_LENGTH];
    std::int32_t size = 0;
    U8_APPEND_UNSAFE(encoded, size, c);
    out.append(encoded, static_cast<std::size_t>(size));
  }
  return out;
}

}  // namespace veln
