#include "python/converters/byte_sequence.h"

#include <string>

#include "python/kit/ref.h"

namespace veln::py {
namespace {

template <class Bytes>
Bytes CopyOf(const char* data, Py_ssize_t size) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
  return Bytes(begin, begin + size);
}

template <class Bytes>
std::optional<Bytes> ReadSequence(PyObject* object) {
  if (PyBytes_Check(object)) {
    return CopyOf<Bytes>(PyBytes_AS_STRING(object), PyBytes_GET_SIZE(object));
  }
  if (PyByteArray_Check(object)) {
    return CopyOf<Bytes>(PyByteArray_AS_STRING(object), PyByteArray_GET_SIZE(object));
  }
  if (PyUnicode_Check(object) || !PySequence_Check(object)) return std::nullopt;
  const Py_ssize_t size = PySequence_Size(object);
  if (size < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  Bytes bytes;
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

}  // namespace

std::optional<ByteVector> ByteSequence(PyObject* object) { return ReadSequence<ByteVector>(object); }

std::optional<SecureBytes> SecretByteSequence(PyObject* object) {
  return ReadSequence<SecureBytes>(object);
}

Result<ByteVector, PyError> Extractor<ByteVector>::Convert(PyObject* object) {
  std::optional<ByteVector> bytes = ByteSequence(object);
  if (!bytes) {
    return Err(PyError::TypeError(std::string("must be a byte sequence, not ") +
                                  Py_TYPE(object)->tp_name));
  }
  return std::move(*bytes);
}

}  // namespace veln::py
