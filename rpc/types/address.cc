#include "rpc/types/address.h"

#include <array>
#include <optional>

#include "common/encoding/hex.h"

namespace veln::rpc::types::address {
namespace {

constexpr std::size_t kMaxDigits = 2 * Address::kLength;
constexpr char32_t kReplacementCharacter = 0xFFFD;

struct CodePoint {
  char32_t value;
  std::size_t size;  // bytes taken from the text
};

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The character that starts at `pos`. A byte that does not start a well-formed UTF-8 sequence reads
// as U+FFFD and takes one byte, so every text splits into characters and none is skipped.
CodePoint DecodeAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t size = 0;
  char32_t value = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;  // the range of the second byte (narrower after some leads)
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1};
  }
  if (pos + size > text.size() || byte(1) < low || byte(1) > high) {
    return {kReplacementCharacter, 1};
  }
  for (std::size_t i = 1; i < size; ++i) {
    if (!IsContinuation(byte(i))) return {kReplacementCharacter, 1};
    value = (value << 6) | (byte(i) & 0x3F);
  }
  return {value, size};
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += DecodeAt(text, pos).size) ++count;
  return count;
}

std::optional<std::uint8_t> HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

Unexpected<AddressParseError> Fail(HexError error) { return Err(AddressParseError(error)); }

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A character literal in single quotes, escaped like a text in debug form except that a double
// quote stands as is and a single quote takes the backslash.
std::string QuotedCharacter(char32_t c) {
  std::string quoted;
  veln::types::debug::Writer(quoted).QuotedText(EncodeUtf8(c));
  std::string inner = quoted.substr(1, quoted.size() - 2);
  if (inner == "\\\"") inner = "\"";
  if (inner == "'") inner = "\\'";
  return "'" + inner + "'";
}

std::string HexErrorDebug(const HexError& error) {
  if (const auto* too_long = std::get_if<InputTooLong>(&error)) {
    return "InputTooLong(" + std::to_string(too_long->length) + ")";
  }
  if (const auto* invalid = std::get_if<InvalidHexCharacter>(&error)) {
    return "InvalidHexCharacter(" + QuotedCharacter(invalid->character) + ")";
  }
  return "EmptyInput";
}

}  // namespace

std::string AddressParseError::message() const {
  return "Unable to parse Address (must be hex string of length 32)";
}

std::string AddressParseError::debug_string() const {
  std::string inner = hex_error_ ? "Some(" + HexErrorDebug(*hex_error_) + ")" : "None";
  return "AddressParseError { hex_error: " + inner + " }";
}

// Digits are read from the end, two per byte from the last byte backwards, so a short text is
// right-aligned and zero-padded. Characters are counted as Unicode characters, so the length in
// InputTooLong and the character in InvalidHexCharacter are what the sender wrote.
Result<veln::types::Bytes32, AddressParseError> hex_address_bytes(std::string_view text) {
  if (text.empty()) return Fail(EmptyInput{});
  veln::types::Bytes32 bytes{};
  const std::size_t count = CountCharacters(text);
  if (count == 1) {
    const char32_t c = DecodeAt(text, 0).value;
    const auto value = HexValue(c);
    if (!value) return Fail(InvalidHexCharacter{c});
    bytes[Address::kLength - 1] = *value;
    return bytes;
  }
  const bool prefixed = text.starts_with("0x");
  const std::string_view digits = prefixed ? text.substr(2) : text;
  const std::size_t digit_count = prefixed ? count - 2 : count;
  if (digit_count > kMaxDigits) return Fail(InputTooLong{digit_count});

  std::array<char32_t, kMaxDigits> characters{};
  for (std::size_t pos = 0, i = 0; pos < digits.size(); ++i) {
    const CodePoint next = DecodeAt(digits, pos);
    characters[i] = next.value;
    pos += next.size;
  }
  for (std::size_t i = 0; i < digit_count; ++i) {
    const char32_t c = characters[digit_count - 1 - i];
    const auto value = HexValue(c);
    if (!value) return Fail(InvalidHexCharacter{c});
    const std::uint8_t nibble = i % 2 == 0 ? *value : static_cast<std::uint8_t>(*value << 4);
    bytes[Address::kLength - 1 - i / 2] |= nibble;
  }
  return bytes;
}

Result<Address, AddressParseError> Address::from_str(std::string_view text) {
  VELN_TRY(auto bytes, hex_address_bytes(text));
  return Address(bytes);
}

std::string Address::to_string() const { return "0x" + HexEncode(bytes_); }

}  // namespace veln::rpc::types::address
