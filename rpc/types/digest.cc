#include "rpc/types/digest.h"

#include <span>

namespace veln::rpc::types::digest {
namespace {

// The Base58 text of 32 bytes is at most 44 characters long; a longer text cannot decode to 32
// bytes, and refusing it before decoding keeps the work bounded for any input.
constexpr std::size_t kMaxDigestTextLength = 44;

std::string_view Base58ErrorDebug(Base58Error error) {
  return error == Base58Error::InvalidCharacter ? "InvalidCharacter" : "TooLong";
}

}  // namespace

std::string DigestParseError::message() const {
  return "Unable to parse Digest (must be Base58 string of length 32)";
}

std::string DigestParseError::debug_string() const {
  std::string inner =
      bs58_error_ ? "Some(" + std::string(Base58ErrorDebug(*bs58_error_)) + ")" : "None";
  return "DigestParseError { bs58_error: " + inner + " }";
}

Result<Digest, DigestParseError> Digest::from_str(std::string_view text) {
  auto decoded = Base58Decode(text, kMaxDigestTextLength);
  if (!decoded.ok()) return Err(DigestParseError(decoded.error()));
  if (decoded->size() != kLength) return Err(DigestParseError());
  return Digest(
      veln::types::ToBytes32(std::span<const std::uint8_t, kLength>(decoded->data(), kLength)));
}

std::string Digest::to_base58() const { return Base58Encode(bytes_); }

}  // namespace veln::rpc::types::digest
