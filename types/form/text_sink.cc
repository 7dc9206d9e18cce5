/*
 * Writes values as Python-style literals into one growing text, in a single pass. Scalars and
 * opening brackets first go through Separate, which writes the separator due at that place. The
 * stack levels_ holds one bracket and item count per open container, so calls must nest: closing
 * needs a matching Open before it.
 */
#include "types/form/text_sink.h"

#include <cstdio>

namespace veln::types::form {
namespace {

std::string Decimal(unsigned __int128 value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

void AppendQuotedByte(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (c == '\\' || c == '\'') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c == '\n') {
    out += "\\n";
  } else if (c == '\t') {
    out += "\\t";
  } else if (c == '\r') {
    out += "\\r";
  } else if (c < 0x20 || c == 0x7f) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

void TextSink::Int128(__int128 value) {
  if (value < 0) {
    // Negating the lowest value, -2^127, would overflow. Adding 1 first gives -(2^127 - 1), which
    // negates to 2^127 - 1, and the last 1 is added unsigned.
    Scalar("-" + Decimal(static_cast<unsigned __int128>(-(value + 1)) + 1));
  } else {
    Scalar(Decimal(static_cast<unsigned __int128>(value)));
  }
}

void TextSink::UInt128(unsigned __int128 value) { Scalar(Decimal(value)); }

void TextSink::Float(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  Scalar(buffer);
}

void TextSink::Str(std::string_view value) {
  std::string quoted = "'";
  for (unsigned char c : value) AppendQuotedByte(quoted, c);  // UTF-8 above 0x7f stays as is
  quoted += '\'';
  Scalar(quoted);
}

void TextSink::Bytes(std::span<const std::uint8_t> value) {
  std::string quoted = "b'";
  for (std::uint8_t c : value) {
    if (c >= 0x80) {
      char buffer[5];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      quoted += buffer;
    } else {
      AppendQuotedByte(quoted, c);
    }
  }
  quoted += '\'';
  Scalar(quoted);
}

void TextSink::Separate() {
  if (levels_.empty()) return;
  Level& level = levels_.back();
  // Keys and values of a dict count as separate items, so an odd count means a key was just
  // written: {1: 2, 3: 4}.
  if (level.items > 0) text_ += (level.kind == '{' && level.items % 2 == 1) ? ": " : ", ";
  ++level.items;
}

void TextSink::Scalar(std::string_view text) {
  Separate();
  text_ += text;
}

// Separate runs before the push, so the new container counts as one item of its parent.
void TextSink::Open(char bracket) {
  Separate();
  text_ += bracket;
  levels_.push_back({bracket});
}

void TextSink::Close(char bracket) {
  levels_.pop_back();
  text_ += bracket;
}

void TextSink::EndTuple() {
  // A one-element tuple keeps Python's trailing comma.
  if (levels_.back().items == 1) text_ += ',';
  Close(')');
}

}  // namespace veln::types::form
