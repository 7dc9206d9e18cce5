/*
 * Appends text and byte strings to a string in quoted, escaped form. Text is walked one Unicode
 * character at a time with ICU, and characters that need no escape are copied with their original
 * bytes. Byte strings are handled byte by byte, with no notion of characters.
 */
#include "common/encoding/debug_escape.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace veln {
namespace {

// Printable as the debug form understands it: assigned, and neither a control, format,
// surrogate, private-use or separator character (the plain space excepted).
bool IsPrintable(UChar32 c) {
  if (c == ' ') return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

void AppendUnicodeEscape(std::string& out, UChar32 c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  out += buffer;
}

}  // namespace

void AppendQuotedText(std::string& out, std::string_view text) {
  out += '"';
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT has already moved i past the ill-formed bytes, so the loop resumes after them.
    if (c < 0) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default:
        if (!IsPrintable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
          AppendUnicodeEscape(out, c);
        } else {
          out.append(text.substr(start, i - start));
        }
    }
  }
  out += '"';
}

void AppendByteStringLiteral(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "b\"";
  for (std::uint8_t b : bytes) {
    switch (b) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\0': out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (b >= 0x20 && b <= 0x7e) {
          out += static_cast<char>(b);
        } else {
          // Two digits even for small values: 0x01 becomes \x01, so a digit that follows is not
          // taken for part of the escape.
          out += "\\x";
          out += kHex[b >> 4];
          out += kHex[b & 15];
        }
    }
  }
  out += '"';
}

}  // namespace veln
