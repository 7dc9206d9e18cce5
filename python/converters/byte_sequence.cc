/*
 * Copies Python byte sequences into C++ buffers through one template, instantiated with a plain
 * vector for ordinary arguments and with SecureBytes for secrets. Bytes and bytearray objects are
 * copied in one block, while other sequences are read item by item. Both entry points share this
 * path and differ only in how they report errors.
 */
#include "python/converters/byte_sequence.h"

#include <algorithm>
#include <string>

#include "python/kit/ref.h"

namespace veln::py {
namespace {

// What a reported length may reserve up front; longer sequences grow as they are read.
constexpr Py_ssize_t kMaxReserved = 64 * 1024;

template <class Bytes>
Bytes CopyOf(const char* data, Py_ssize_t size) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
  return Bytes(begin, begin + size);
}

PyError NotASequence(PyObject* object) {
  if (PyUnicode_Check(object)) return PyError::TypeError("must be a byte sequence, not str");
  return PyError::TypeError(std::string("'") + Py_TYPE(object)->tp_name +
                            "' object cannot be converted to 'Sequence'");
}

template <class Bytes>
Result<Bytes, PyError> ReadItems(PyObject* sequence) {
  const Py_ssize_t size = PySequence_Size(sequence);
  // A negative size means the length call raised, so the pending exception is taken over.
  if (size < 0) return Err(PyError::Fetch());
  Bytes bytes;
  // A list of 100000 items reserves 65536 bytes and grows for the rest.
  bytes.reserve(static_cast<std::size_t>(std::min(size, kMaxReserved)));
  for (Py_ssize_t i = 0; i < size; ++i) {
    VELN_TRY(const Ref item, Checked(PySequence_GetItem(sequence, i)));
    VELN_TRY(const std::uint8_t byte, Extractor<std::uint8_t>::Convert(item.get()));
    bytes.push_back(byte);
  }
  return bytes;
}

template <class Bytes>
Result<Bytes, PyError> ReadSequence(PyObject* object) {
  if (PyBytes_Check(object)) {
    return CopyOf<Bytes>(PyBytes_AS_STRING(object), PyBytes_GET_SIZE(object));
  }
  if (PyByteArray_Check(object)) {
    return CopyOf<Bytes>(PyByteArray_AS_STRING(object), PyByteArray_GET_SIZE(object));
  }
  // A str passes PySequence_Check too, so it needs its own test to be refused before its
  // characters are read as items.
  if (PyUnicode_Check(object) || !PySequence_Check(object)) return Err(NotASequence(object));
  return ReadItems<Bytes>(object);
}

}  // namespace

Result<ByteVector, PyError> Extractor<ByteVector>::Convert(PyObject* object) {
  return ReadSequence<ByteVector>(object);
}

Result<std::optional<SecureBytes>, PyError> SecretByteSequence(PyObject* object) {
  auto bytes = ReadSequence<SecureBytes>(object);
  if (bytes.ok()) return std::optional<SecureBytes>(std::move(bytes).value());
  const PyError& error = bytes.error();
  // For [1, 300] the second item overflows a byte, so the result is absent rather than an error.
  // An empty bytes object is still present, with no bytes.
  if (error.Is(PyExc_TypeError) || error.Is(PyExc_OverflowError)) {
    return std::optional<SecureBytes>();
  }
  return Err(std::move(bytes).error());
}

}  // namespace veln::py
