/*
 * Turns base58 text into exactly 32 bytes or an error. DecodeBase58Bytes32 decodes and sorts
 * failures into two codes, and parse_base58_32 words each code for the named argument.
 */
#include "python/converters/base58_32.h"

#include <string>

#include "common/encoding/base58.h"
#include "types/crypto/crypto_error.h"

namespace veln::py {
namespace {

constexpr std::size_t kBytes = 32;
// 58^44 > 2^256, so no 32-byte value needs more characters (leading zero bytes take one each).
constexpr std::size_t kMaxTextLength = 44;

}  // namespace

std::string_view DecoderMessage() {
  // Static because the returned view points into this string, which must outlive the call.
  static const std::string text = types::CryptoError::InvalidInput().message();
  return text;
}

Result<SecureBytes, Base58Bytes32Error> DecodeBase58Bytes32(std::string_view text) {
  auto bytes = Base58DecodeSecret(text, kMaxTextLength);
  if (!bytes.ok()) {
    // Every decoder error except a bad character, such as text over the limit, counts as a wrong
    // length.
    return Err(bytes.error() == Base58Error::InvalidCharacter ? Base58Bytes32Error::kNotBase58
                                                              : Base58Bytes32Error::kWrongLength);
  }
  // The text limit does not fix the size: 44 characters `1` decode to 44 zero bytes and are
  // refused here.
  if (bytes->size() != kBytes) return Err(Base58Bytes32Error::kWrongLength);
  return std::move(bytes).value();
}

Result<SecureBytes, ArgumentError> parse_base58_32(std::string_view text, std::string_view label) {
  auto bytes = DecodeBase58Bytes32(text);
  if (bytes.ok()) return std::move(bytes).value();
  switch (bytes.error()) {
    case Base58Bytes32Error::kNotBase58:
      return Err(ArgumentError{"Invalid base58 for " + std::string(label) + ": " +
                               std::string(DecoderMessage())});
    case Base58Bytes32Error::kWrongLength:
      break;
  }
  return Err(ArgumentError{std::string(label) + " must be exactly 32 bytes"});
}

}  // namespace veln::py
