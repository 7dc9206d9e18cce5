#include "python/client/model_ids_argument.h"

#include <string_view>

#include "python/kit/extract.h"

namespace veln::py {
namespace {

// The texts of a sequence of str (lock held).
Result<std::vector<std::string>, PyError> Texts(PyObject* sequence) {
  if (PyUnicode_Check(sequence)) return Err(PyError::TypeError("must be a sequence of str, not str"));
  if (!PySequence_Check(sequence)) {
    return Err(PyError::TypeError(std::string("'") + Py_TYPE(sequence)->tp_name +
                                  "' object cannot be converted to 'Sequence'"));
  }
  const Py_ssize_t size = PySequence_Size(sequence);
  if (size < 0) return Err(PyError::Fetch());
  std::vector<std::string> texts;
  for (Py_ssize_t i = 0; i < size; ++i) {
    VELN_TRY(const Ref item, Checked(PySequence_GetItem(sequence, i)));
    VELN_TRY(const std::string_view text, Extractor<std::string_view>::Convert(item.get()));
    texts.emplace_back(text);
  }
  return texts;
}

// Whether a failed attempt may be discarded: ordinary errors are, an interrupt is not.
bool Discardable(const PyError& error) { return error.Is(PyExc_Exception); }

}  // namespace

Result<Ref, PyError> get_field(PyObject* object, const char* name) {
  if (Ref attribute = Ref::Steal(PyObject_GetAttrString(object, name))) return attribute;
  PyError missing_attribute = PyError::Fetch();
  if (!Discardable(missing_attribute)) return Err(std::move(missing_attribute));
  Ref key = Ref::Steal(PyUnicode_FromString(name));
  if (!key) return Err(PyError::Fetch());
  if (Ref item = Ref::Steal(PyObject_GetItem(object, key.get()))) return item;
  PyError missing_item = PyError::Fetch();
  if (!Discardable(missing_item)) return Err(std::move(missing_item));
  return Err(PyError::ValueError("missing '" + std::string(name) + "'"));
}

Result<std::vector<std::string>, PyError> ModelIdsArgument(const Argument& argument) {
  PyObject* value = argument.value;
  if (!PyUnicode_Check(value) && PySequence_Check(value)) {
    auto texts = Texts(value);
    if (texts.ok()) return texts;
    if (!Discardable(texts.error())) return texts;
  }
  auto ids = get_field(value, "model_ids");
  if (!ids.ok()) {
    if (!ids.error().IsExactly(PyExc_ValueError)) return Err(std::move(ids).error());
    return Err(
        PyError::ValueError("Expected a list of model ID strings or an object with .model_ids"));
  }
  auto texts = Texts(ids.value().get());
  if (!texts.ok()) return Err(internal::NameArgument(argument.name, std::move(texts).error()));
  return texts;
}

}  // namespace veln::py
