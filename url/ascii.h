// ASCII character classes used throughout the URL parser. Arguments are bytes or the parser's
// end-of-input marker (-1), which belongs to no class.
#pragma once

namespace veln::url::internal {

constexpr bool IsAsciiAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
constexpr char AsciiLower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(int c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace veln::url::internal
