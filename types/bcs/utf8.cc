/*
 * Walks a text with ICU one code point at a time, up to the first ill-formed sequence; an empty
 * text is valid.
 */
#include "types/bcs/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace veln::types::bcs {

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  // A size of 2^32 + 5 would narrow to 5 and leave the rest unchecked.
  if (static_cast<std::size_t>(length) != text.size()) return false;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace veln::types::bcs
