#include "types/debug/writer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace veln::types::debug {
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

template <class F>
void AppendFloat(std::string& out, F value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  char buffer[64];
  const F magnitude = std::fabs(value);
  const bool exponent_form = magnitude != 0 && (magnitude >= F(1e16) || magnitude < F(1e-4));
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 exponent_form ? std::chars_format::scientific
                                               : std::chars_format::fixed);
  std::string text(buffer, end);
  if (exponent_form) {
    // to_chars writes "1e+30" and "1.5e-05"; the debug form writes "1e30" and "1.5e-5".
    auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = exponent[0] == '-';
    exponent.erase(0, 1);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    text = mantissa + "e" + (negative ? "-" : "") + exponent;
  } else if (text.find('.') == std::string::npos) {
    text += ".0";
  }
  out += text;
}

}  // namespace

Writer& Writer::QuotedText(std::string_view text) {
  out_ += '"';
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      // Texts are UTF-8 by construction; a stray byte shows as the replacement character.
      out_ += "\xEF\xBF\xBD";
      continue;
    }
    switch (c) {
      case '\\': out_ += "\\\\"; break;
      case '"': out_ += "\\\""; break;
      case '\t': out_ += "\\t"; break;
      case '\r': out_ += "\\r"; break;
      case '\n': out_ += "\\n"; break;
      case '\0': out_ += "\\0"; break;
      default:
        if (!IsPrintable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
          AppendUnicodeEscape(out_, c);
        } else {
          out_.append(text.substr(start, i - start));
        }
    }
  }
  out_ += '"';
  return *this;
}

Writer& Writer::ByteStringLiteral(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += "b\"";
  for (std::uint8_t b : bytes) {
    switch (b) {
      case '\\': out_ += "\\\\"; break;
      case '"': out_ += "\\\""; break;
      case '\0': out_ += "\\0"; break;
      case '\t': out_ += "\\t"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      default:
        if (b >= 0x20 && b <= 0x7e) {
          out_ += static_cast<char>(b);
        } else {
          out_ += "\\x";
          out_ += kHex[b >> 4];
          out_ += kHex[b & 15];
        }
    }
  }
  out_ += '"';
  return *this;
}

Writer& Writer::Unsigned(unsigned __int128 value) {
  char digits[40];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  while (n > 0) out_ += digits[--n];
  return *this;
}

Writer& Writer::Signed(__int128 value) {
  if (value < 0) {
    out_ += '-';
    return Unsigned(static_cast<unsigned __int128>(-(value + 1)) + 1);
  }
  return Unsigned(static_cast<unsigned __int128>(value));
}

Writer& Writer::Float(double value) {
  AppendFloat(out_, value);
  return *this;
}

Writer& Writer::Float(float value) {
  AppendFloat(out_, value);
  return *this;
}

}  // namespace veln::types::debug
