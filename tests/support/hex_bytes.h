// Test helper: bytes written as hexadecimal pairs separated by blanks ("08 ac 02").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veln::rpc::proto::testing {

// Blanks are skipped wherever they stand, so "08ac" and "08 ac" give the same two bytes. A digit
// left without a partner adds no byte.
inline std::vector<std::uint8_t> HexBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    digits.push_back(c);
    if (digits.size() == 2) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
      digits.clear();
    }
  }
  return bytes;
}

// Writes lower-case pairs with single blanks between them and none at the ends, so expected
// literals must use exactly that form.
inline std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

}  // namespace veln::rpc::proto::testing
