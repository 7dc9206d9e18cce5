/*
 * Converts bytes to hexadecimal text and back; one decoding template fills both the plain and the
 * self-wiping buffer, so the two accept the same texts and fail alike.
 */
#include "common/encoding/hex.h"

namespace veln {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit, or -1.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text is checked before anything is written, so a failure leaves no partial output.
template <class Bytes>
Result<Bytes, HexError> DecodeInto(std::string_view text) {
  // Length comes first: "xyz" is reported as OddLength, not as InvalidCharacter. Empty text passes
  // both checks and gives no bytes.
  if (text.size() % 2 != 0) return Err(HexError::OddLength);
  for (char c : text) {
    if (DigitValue(c) < 0) return Err(HexError::InvalidCharacter);
  }
  Bytes bytes(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Neither digit can be -1 here, as the loop above has refused such texts. "4f" gives 4 << 4 |
    // 15, which is 79.
    bytes[i] =
        static_cast<std::uint8_t>(DigitValue(text[2 * i]) << 4 | DigitValue(text[2 * i + 1]));
  }
  return bytes;
}

}  // namespace

std::string_view Message(HexError error) {
  switch (error) {
    case HexError::OddLength:
      return "odd number of digits";
    case HexError::InvalidCharacter:
      return "invalid hex character";
  }
  return "invalid hex text";
}

std::string HexEncode(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

Result<std::vector<std::uint8_t>, HexError> HexDecode(std::string_view text) {
  return DecodeInto<std::vector<std::uint8_t>>(text);
}

Result<SecureBytes, HexError> HexDecodeSecret(std::string_view text) {
  return DecodeInto<SecureBytes>(text);
}

}  // namespace veln
