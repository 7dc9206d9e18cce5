/*
 * Reads a Python object as a signing key, choosing the form first by type and then by prefix. Raw
 * bytes and hexadecimal text meet in FromExactBytes, which enforces the length, while Bech32 text
 * is left whole to the keypair decoder. Any str without the Bech32 prefix is treated as
 * hexadecimal, so a mistyped prefix is reported as a hex error.
 */
#include "python/converters/secret_key.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/secure_bytes.h"
#include "python/converters/byte_sequence.h"
#include "python/forms/errors.h"

namespace veln::py {
namespace {

constexpr std::size_t kSecretLength = 32;
constexpr std::string_view kBech32Prefix = "velnprivkey";

PyError WrongLength(std::size_t length) {
  return PyError::ValueError("Secret key must be exactly 32 bytes, got " + std::to_string(length));
}

PyError NotASecret() {
  return PyError::ValueError(
      "secret_key must be bytes, a hex string, or a Bech32 velnprivkey1... string");
}

// The debug form of a character that is not a hex digit: in single quotes, escaped as a Rust char
// would be. The text is scanned byte by byte, so a byte is taken as the code point of its value.
std::string CharDebug(std::uint8_t byte) {
  switch (byte) {
    case '\t': return "'\\t'";
    case '\r': return "'\\r'";
    case '\n': return "'\\n'";
    case '\'': return "'\\''";
    case '\\': return "'\\\\'";
    case '\0': return "'\\0'";
    default: break;
  }
  if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0)) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "'\\u{";
    if (byte >= 0x10) text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
    return text + "}'";
  }
  if (byte < 0x80) return std::string("'") + static_cast<char>(byte) + "'";
  // Latin-1 value as UTF-8.
  std::string text = "'";
  // Only 0xa0 to 0xff get here, and each takes two bytes. For 0xe9 the top bits give 0xc0 | 3 =
  // 0xc3 and the low six give 0x80 | 0x29 = 0xa9.
  text += static_cast<char>(0xc0 | (byte >> 6));
  text += static_cast<char>(0x80 | (byte & 0x3f));
  return text + "'";
}

int HexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits per byte, either case; the odd length is reported before any bad character.
Result<SecureBytes, PyError> HexSecret(std::string_view text) {
  // An even length also keeps text[i + 1] in range in the loop below.
  if (text.size() % 2 != 0) return Err(PyError::ValueError("Invalid hex string: Odd number of digits"));
  SecureBytes bytes;
  // Reserving the final size keeps the buffer from being reallocated, and the secret from being
  // moved, while bytes are appended.
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int digits[2];
    for (std::size_t j = 0; j < 2; ++j) {
      const auto c = static_cast<std::uint8_t>(text[i + j]);
      digits[j] = HexValue(c);
      if (digits[j] < 0) {
        // The position counts from after a removed "0x": for "0x1g" it is 1.
        return Err(PyError::ValueError("Invalid hex string: Invalid character " + CharDebug(c) +
                                       " at position " + std::to_string(i + j)));
      }
    }
    bytes.push_back(static_cast<std::uint8_t>(digits[0] << 4 | digits[1]));
  }
  return bytes;
}

// Hex text is held to the same length as raw bytes, so a bare "0x" decodes to nothing and fails
// with "got 0".
Result<sdk::keypair::Keypair, PyError> FromExactBytes(const SecureBytes& bytes) {
  if (bytes.size() != kSecretLength) return Err(WrongLength(bytes.size()));
  auto key = sdk::keypair::Keypair::from_secret_key(bytes);
  if (!key.ok()) return Err(to_py_val_err(key.error()));
  return std::move(key).value();
}

}  // namespace

Result<sdk::keypair::Keypair, PyError> KeypairFromSecretArgument(PyObject* secret) {
  VELN_TRY(const std::optional<SecureBytes> given, SecretByteSequence(secret));
  // An empty optional means the object was not read as bytes, which leaves str as the only
  // accepted type.
  if (given) return FromExactBytes(*given);
  if (!PyUnicode_Check(secret)) return Err(NotASecret());
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(secret, &size);
  if (data == nullptr) return Err(PyError::Fetch());
  // The view points into the UTF-8 buffer that the str object caches, so it is valid while
  // `secret` lives and must not be freed.
  std::string_view text(data, static_cast<std::size_t>(size));
  if (text.starts_with(kBech32Prefix)) {
    auto key = sdk::keypair::Keypair::from_encoded(text);
    if (!key.ok()) return Err(to_py_val_err(key.error()));
    return std::move(key).value();
  }
  if (text.starts_with("0x")) text.remove_prefix(2);
  VELN_TRY(const SecureBytes bytes, HexSecret(text));
  return FromExactBytes(bytes);
}

}  // namespace veln::py
