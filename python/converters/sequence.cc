/*
 * Supplies the item and length steps behind list extraction. Floats are read as doubles first and
 * then rounded.
 */
#include "python/converters/sequence.h"

#include "python/converters/nearest_float.h"

namespace veln::py {

Result<float, PyError> Extractor<float>::Convert(PyObject* object) {
  VELN_TRY(const double value, Extractor<double>::Convert(object));
  return NearestFloat(value);
}

Result<std::string, PyError> Extractor<std::string>::Convert(PyObject* object) {
  VELN_TRY(const std::string_view text, Extractor<std::string_view>::Convert(object));
  return std::string(text);
}

namespace internal {

Result<Py_ssize_t, PyError> SequenceLength(PyObject* object) {
  // A str passes PySequence_Check too, so it is turned away explicitly; otherwise it would be read
  // as a list of one-character texts.
  if (PyUnicode_Check(object) || !PySequence_Check(object)) {
    return Err(PyError::TypeError(std::string("'") + Py_TYPE(object)->tp_name +
                                  "' object cannot be converted to 'Sequence'"));
  }
  // A Python class may run its own __len__ here, so the call can fail with an exception already
  // set.
  const Py_ssize_t size = PySequence_Size(object);
  if (size < 0) return Err(PyError::Fetch());
  return size;
}

}  // namespace internal
}  // namespace veln::py
