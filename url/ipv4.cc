/*
 * Decides whether a domain reads as an IPv4 address, turns it into a 32-bit number and writes such
 * a number as dotted decimal. EndsInNumber judges the last label alone while ParseIpv4 checks
 * every part, so "a.1" is taken for an address and then rejected. Both split the same way and drop
 * one trailing empty part, so they agree on which label is last.
 */
#include "url/ipv4.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "url/ascii.h"

namespace veln::url::internal {
namespace {

// Values above 2^32 are all equally out of range; capping keeps the arithmetic from overflowing.
constexpr std::uint64_t kCap = std::uint64_t{1} << 33;

// Returns at least one part, which the back() calls below rely on: "" gives one empty part, "1."
// gives "1" and "".
std::vector<std::string_view> SplitOnDots(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

int DigitValue(char c, int radix) {
  const int value = HexDigitValue(c);
  return value < radix ? value : -1;
}

// One part: decimal, "0"-prefixed octal or "0x"-prefixed hexadecimal; "0x" alone is zero.
std::optional<std::uint64_t> ParseNumber(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = DigitValue(c, radix);
    if (digit < 0) return std::nullopt;
    // Capped in each round, the product stays below 2^38 however many digits follow.
    value = std::min(value * radix + digit, kCap);
  }
  return value;
}

bool AllDecimalDigits(std::string_view text) {
  for (char c : text) {
    if (!IsAsciiDigit(c)) return false;
  }
  return true;
}

}  // namespace

bool EndsInNumber(std::string_view domain) {
  std::vector<std::string_view> parts = SplitOnDots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Digits alone are enough: "08" is not valid octal, yet it makes the domain an address, which
  // ParseIpv4 then rejects.
  if (!last.empty() && AllDecimalDigits(last)) return true;
  return ParseNumber(last).has_value();
}

Result<std::uint32_t, ParseError> ParseIpv4(std::string_view domain) {
  std::vector<std::string_view> parts = SplitOnDots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  // With at most four parts, the shift width computed below is never less than 8.
  if (parts.size() > 4) return Err(ParseError::kInvalidIpv4Address);
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<std::uint64_t> number = ParseNumber(part);
    if (!number) return Err(ParseError::kInvalidIpv4Address);
    numbers.push_back(*number);
  }
  // In "10.258" one part precedes the last, so the limit is 2^24 and 258 fills three bytes:
  // 10.0.1.2.
  const std::uint64_t last = numbers.back();
  numbers.pop_back();
  // The last part fills the bytes the earlier parts leave over.
  if (last >= (std::uint64_t{1} << (8 * (4 - numbers.size())))) {
    return Err(ParseError::kInvalidIpv4Address);
  }
  std::uint64_t address = last;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] > 255) return Err(ParseError::kInvalidIpv4Address);
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string SerializeIpv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

}  // namespace veln::url::internal
