#include "python/converters/secret_key.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/secure_bytes.h"
#include "python/forms/errors.h"
#include "python/kit/ref.h"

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

// The integers of a non-text sequence as bytes; absent when it is no such sequence (any Python
// error met on the way is cleared, the argument is then simply not a byte sequence).
std::optional<SecureBytes> SequenceBytes(PyObject* object) {
  if (PyBytes_Check(object)) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(object));
    return SecureBytes(data, data + PyBytes_GET_SIZE(object));
  }
  if (PyByteArray_Check(object)) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(object));
    return SecureBytes(data, data + PyByteArray_GET_SIZE(object));
  }
  if (PyUnicode_Check(object) || !PySequence_Check(object)) return std::nullopt;
  const Py_ssize_t size = PySequence_Size(object);
  if (size < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  SecureBytes bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    Ref item = Ref::Steal(PySequence_GetItem(object, i));
    if (item.get() == nullptr || !PyLong_Check(item.get())) {
      PyErr_Clear();
      return std::nullopt;
    }
    const long value = PyLong_AsLong(item.get());
    if (value < 0 || value > 255) {
      PyErr_Clear();
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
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
  if (text.size() % 2 != 0) return Err(PyError::ValueError("Invalid hex string: Odd number of digits"));
  SecureBytes bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int digits[2];
    for (std::size_t j = 0; j < 2; ++j) {
      const auto c = static_cast<std::uint8_t>(text[i + j]);
      digits[j] = HexValue(c);
      if (digits[j] < 0) {
        return Err(PyError::ValueError("Invalid hex string: Invalid character " + CharDebug(c) +
                                       " at position " + std::to_string(i + j)));
      }
    }
    bytes.push_back(static_cast<std::uint8_t>(digits[0] << 4 | digits[1]));
  }
  return bytes;
}

Result<sdk::keypair::Keypair, PyError> FromExactBytes(const SecureBytes& bytes) {
  if (bytes.size() != kSecretLength) return Err(WrongLength(bytes.size()));
  auto key = sdk::keypair::Keypair::from_secret_key(bytes);
  if (!key.ok()) return Err(to_py_val_err(key.error()));
  return std::move(key).value();
}

}  // namespace

Result<sdk::keypair::Keypair, PyError> KeypairFromSecretArgument(PyObject* secret) {
  if (std::optional<SecureBytes> bytes = SequenceBytes(secret)) return FromExactBytes(*bytes);
  if (!PyUnicode_Check(secret)) return Err(NotASecret());
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(secret, &size);
  if (data == nullptr) return Err(PyError::Fetch());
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
