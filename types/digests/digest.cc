/*
 * Converts 32-byte digests to and from Base58 text and BCS bytes. Both readers check the length
 * before building the fixed-size value, since the span conversion assumes 32 bytes.
 */
#include "types/digests/digest.h"

#include <sodium.h>

#include "common/encoding/base58.h"

namespace veln::types {
namespace {

// The Base58 text of 32 bytes is at most 44 characters long.
constexpr std::size_t kMaxDigestTextLength = 44;

DigestParseError WrongLength() { return {"Invalid digest length. Expected 32 bytes"}; }

}  // namespace

Result<Digest, DigestParseError> Digest::from_str(std::string_view text) {
  auto bytes = Base58Decode(text, kMaxDigestTextLength);
  if (!bytes.ok()) {
    if (bytes.error() == Base58Error::InvalidCharacter) {
      return Err(DigestParseError{"Invalid value was given to the function"});
    }
    return Err(WrongLength());
  }
  // The text limit alone is not enough: 44 characters can also encode 33 bytes, and short texts
  // give fewer than 32.
  if (bytes->size() != kLength) return Err(WrongLength());
  return Digest(ToBytes32(std::span<const std::uint8_t, 32>(bytes->data(), 32)));
}

std::string Digest::to_base58() const { return Base58Encode(bytes_); }

// sodium_memzero is used because a plain memset before destruction may be optimised away.
void Digest::Wipe() { sodium_memzero(bytes_.data(), bytes_.size()); }

void Digest::BcsWrite(bcs::Writer& writer) const {
  // Leave is called only after Enter has succeeded, so the two stay paired.
  if (!writer.Enter("Digest")) return;
  writer.ByteString(bytes_);
  writer.Leave();
}

bcs::ReadResult<Digest> Digest::BcsRead(bcs::Reader& reader) {
  VELN_CHECK(reader.Enter("Digest"));
  VELN_TRY(std::uint32_t length, reader.Length());
  // A length longer than the input fails as a truncation before the length itself is judged.
  VELN_TRY(auto bytes, reader.Raw(length));
  if (length != kLength) {
    return Err(bcs::Error("invalid length " + std::to_string(length) +
                          ", expected an byte array of size 32"));
  }
  reader.Leave();
  return Digest(ToBytes32(std::span<const std::uint8_t, 32>(bytes.data(), 32)));
}

}  // namespace veln::types
