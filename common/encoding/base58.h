// Base58 text of byte strings with the Bitcoin alphabet
// ("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"): the bytes read as one big-endian
// number written in base 58, with each leading zero byte written as "1". Digests and peer
// identifiers use this text.
//
// Work grows with the square of the length, so callers that decode outside text pass the longest
// text they can accept: the alphabet is checked over the whole text first, then an over-long text
// is refused without being decoded. Intermediate values are wiped, so secrets (decryption keys)
// may pass through here; Base58DecodeSecret returns them in a self-wiping buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secure_bytes.h"

namespace veln {

enum class Base58Error {
  InvalidCharacter,  // a character outside the alphabet
  TooLong,           // the text is longer than the caller's limit
};

std::string_view Message(Base58Error error);

inline constexpr std::size_t kBase58NoLimit = std::numeric_limits<std::size_t>::max();

std::string Base58Encode(std::span<const std::uint8_t> bytes);

// Decodes `text`; a text of more than `max_length` characters (and only alphabet characters) fails
// with TooLong.
Result<std::vector<std::uint8_t>, Base58Error> Base58Decode(
    std::string_view text, std::size_t max_length = kBase58NoLimit);
Result<SecureBytes, Base58Error> Base58DecodeSecret(std::string_view text,
                                                    std::size_t max_length = kBase58NoLimit);

}  // namespace veln
