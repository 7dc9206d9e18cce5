// Base58 texts (Bitcoin alphabet) of exactly 32 bytes: checksums and decryption keys given as
// arguments. The bytes may be a secret, so they come back in a self-wiping buffer. Texts longer
// than any 32-byte value needs are refused as the wrong length without being decoded, which keeps
// the quadratic decoder away from huge inputs.
#pragma once

#include <string_view>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "python/converters/argument_error.h"

namespace veln::py {

enum class Base58Bytes32Error {
  kNotBase58,    // a character outside the alphabet
  kWrongLength,  // decodes, but not to 32 bytes
};

// The decoder's own text for kNotBase58: "Invalid value was given to the function".
std::string_view DecoderMessage();

// Exactly 32 bytes.
Result<SecureBytes, Base58Bytes32Error> DecodeBase58Bytes32(std::string_view text);

// The 32 bytes of `text`; `label` names the argument in the texts "Invalid base58 for {label}:
// {decoder text}" and "{label} must be exactly 32 bytes".
Result<SecureBytes, ArgumentError> parse_base58_32(std::string_view text, std::string_view label);

}  // namespace veln::py
