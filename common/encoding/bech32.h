// Bech32 text (BIP-173) of byte strings: a human-readable part, the separator "1", the bytes as
// 5-bit groups in the 32-character set, and a six-character checksum. Only the original Bech32
// checksum is accepted; a text whose checksum is valid under Bech32m is refused. Key pairs are
// written in this form, so decoded bytes and every intermediate buffer wipe themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secure_bytes.h"

namespace veln {

// The longest text BIP-173 allows.
inline constexpr std::size_t kBech32MaxLength = 90;

enum class Bech32Error {
  TooLong,           // more than 90 characters
  InvalidCharacter,  // outside printable ASCII, or a data character outside the set
  MixedCase,         // upper- and lower-case letters in one text
  MissingSeparator,  // no "1"
  EmptyHrp,          // nothing before the separator
  ChecksumTooShort,  // fewer than six characters after the separator
  InvalidChecksum,   // the checksum does not match (Bech32m checksums included)
  InvalidPadding,    // the 5-bit groups do not end on a byte with zero padding of at most 4 bits
};

std::string_view Message(Bech32Error error);

// Encodes `bytes` under `hrp` (printable ASCII, one case) in lowercase. Fails only for an invalid
// human-readable part or a result longer than 90 characters.
Result<std::string, Bech32Error> Bech32Encode(std::string_view hrp,
                                              std::span<const std::uint8_t> bytes);

struct Bech32Decoded {
  std::string hrp;  // in lowercase
  SecureBytes data;
};

Result<Bech32Decoded, Bech32Error> Bech32Decode(std::string_view text);

}  // namespace veln
