// Byte sequences given as Python arguments: a bytes object, a bytearray, or any other sequence of
// integers 0..255 that is not a str (a list or tuple of ints, for instance).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "python/kit/extract.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

using ByteVector = std::vector<std::uint8_t>;

// The bytes of `object`, or absent when it is no such sequence; any Python error met on the way is
// cleared, since the argument is then simply not a byte sequence (lock held).
std::optional<ByteVector> ByteSequence(PyObject* object);
// The same, for arguments that hold a secret: the copy wipes itself.
std::optional<SecureBytes> SecretByteSequence(PyObject* object);

// For Extract: anything that is no byte sequence is a TypeError.
template <>
struct Extractor<ByteVector> {
  static Result<ByteVector, PyError> Convert(PyObject* object);
};

}  // namespace veln::py
