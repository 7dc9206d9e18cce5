// Byte sequences given as Python arguments: a bytes object, a bytearray, or any other sequence of
// integers 0..255 that is not a str (a list or tuple of ints, for instance).
//
// The length a sequence reports only bounds the reading: the copy grows with the items actually
// read, so a sequence that claims 2**62 items costs what it delivers, and running out of memory is
// a MemoryError. Exceptions raised by the sequence's own __len__ and __getitem__ pass unchanged.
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

// For Extract: a str is a TypeError, and so is an object that is not a sequence ("'{type}' object
// cannot be converted to 'Sequence'"); an item that is not an integer a TypeError, an item outside 0..255
// an OverflowError (lock held).
template <>
struct Extractor<ByteVector> {
  static Result<ByteVector, PyError> Convert(PyObject* object);
};

// For arguments that hold a secret and may take other forms: the bytes in a copy that wipes
// itself, or absent when the argument is no byte sequence (a str, not a sequence, an item that is
// not an integer in 0..255, or a TypeError from the sequence). Other exceptions pass (lock held).
Result<std::optional<SecureBytes>, PyError> SecretByteSequence(PyObject* object);

}  // namespace veln::py
