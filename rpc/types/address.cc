#include "rpc/types/address.h"

#include <array>
#include <optional>

#include <unicode/utf8.h>

#include "common/encoding/hex.h"

namespace veln::rpc::types::address {
namespace {

constexpr std::size_t kMaxDigits = 2 * Address::kLength;

// The characters of a text, one at a time. Each maximal ill-formed UTF-8 sequence reads as one
// U+FFFD, so every text splits into characters and none is skipped.
class Characters {
 public:
  explicit Characters(std::string_view text)
      : bytes_(reinterpret_cast<const std::uint8_t*>(text.data())), size_(text.size()) {}

  bool done() const { return pos_ == size_; }
  char32_t Next() {
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes_, pos_, size_, c);
    return static_cast<char32_t>(c);
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (Characters characters(text); !characters.done(); characters.Next()) ++count;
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
  std::uint8_t bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);
  return std::string(reinterpret_cast<const char*>(bytes), length);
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
    const char32_t c = Characters(text).Next();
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
  Characters reader(digits);
  for (std::size_t i = 0; i < digit_count; ++i) characters[i] = reader.Next();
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
