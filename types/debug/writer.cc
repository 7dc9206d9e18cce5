/*
 * Formats values for debug text by appending to the string the writer refers to. Nothing is
 * cleared, and each method returns the writer so calls can be chained.
 */
#include "types/debug/writer.h"

#include <charconv>
#include <cmath>

#include "common/encoding/debug_escape.h"

namespace veln::types::debug {
namespace {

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
  // Zero is excluded because it is below 1e-4 yet must print as "0.0".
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
    // Drops leading zeros but keeps at least one digit: "05" becomes "5".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    text = mantissa + "e" + (negative ? "-" : "") + exponent;
  } else if (text.find('.') == std::string::npos) {
    text += ".0";
  }
  out += text;
}

}  // namespace

Writer& Writer::QuotedText(std::string_view text) {
  AppendQuotedText(out_, text);
  return *this;
}

Writer& Writer::ByteStringLiteral(std::span<const std::uint8_t> bytes) {
  AppendByteStringLiteral(out_, bytes);
  return *this;
}

// Digits come out lowest first and are then appended in reverse. The largest value has 39 digits,
// so 40 places suffice; the do loop makes zero print "0".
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
    // Adding 1 before negating avoids overflow at the minimum, whose magnitude does not fit the
    // signed type. For -5: -4, then 4, then 5.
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
