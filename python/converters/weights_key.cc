/*
 * Reads a key argument by trying the byte-sequence reader first and Base58 text only when that
 * reader yields no value. Both forms check the length and share one error text, so a caller sees
 * the same message for a short bytes key as for a short decoded one.
 */
#include "python/converters/weights_key.h"

#include <optional>
#include <string>
#include <string_view>

#include "python/converters/base58_32.h"
#include "python/converters/byte_sequence.h"
#include "sdk/crypto_utils/weights_cipher.h"

namespace veln::py {
namespace {

PyError WrongLength() { return PyError::ValueError("key must be exactly 32 bytes"); }

PyError NotBase58() {
  return PyError::ValueError("Invalid base58 key: " + std::string(DecoderMessage()));
}

// A str that cannot be written as UTF-8 (a lone surrogate) holds characters outside the alphabet,
// so it is not Base58 either.
Result<SecureBytes, PyError> KeyFromText(PyObject* text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data == nullptr) {
    // The failure is returned as a value, so the interpreter's own exception must not stay pending
    // behind it.
    PyErr_Clear();
    return Err(NotBase58());
  }
  auto key = DecodeBase58Bytes32(std::string_view(data, static_cast<std::size_t>(size)));
  if (key.ok()) return std::move(key).value();
  switch (key.error()) {
    case Base58Bytes32Error::kNotBase58:
      return Err(NotBase58());
    // Leaves the switch for the WrongLength return below it.
    case Base58Bytes32Error::kWrongLength:
      break;
  }
  return Err(WrongLength());
}

}  // namespace

Result<SecureBytes, PyError> WeightsKeyArgument(PyObject* key) {
  // An empty optional means the key is not a byte sequence and may still be a str; an error ends
  // the conversion here.
  VELN_TRY(std::optional<SecureBytes> bytes, SecretByteSequence(key));
  if (bytes) {
    if (bytes->size() != sdk::crypto_utils::kWeightsKeyBytes) return Err(WrongLength());
    return std::move(*bytes);
  }
  if (PyUnicode_Check(key)) return KeyFromText(key);
  return Err(PyError::ValueError("key must be bytes or a base58 string"));
}

}  // namespace veln::py
