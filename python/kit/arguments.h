// Argument binding: the positional and keyword arguments of a vector call, matched against a
// method's signature (kit/signature.h). Missing, duplicated and unexpected arguments, and too many
// positional ones, raise TypeError, as a Python function would.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "python/kit/signature.h"

namespace veln::py {

// One parameter as a method body sees it: its name (for error texts) and the object passed,
// borrowed from the caller for the length of the call; null when the argument was omitted.
struct Argument {
  std::string_view name;
  PyObject* value = nullptr;
};

// The bound arguments of one call, in the order of the signature's parameters.
class Arguments {
 public:
  explicit Arguments(const Signature& signature) : signature_(&signature) {}

  Argument operator[](std::size_t index) const;
  void Set(std::size_t index, PyObject* value) { values_[index] = value; }

 private:
  const Signature* signature_;
  std::array<PyObject*, Signature::kMaxParameters> values_{};
};

// Binds `nargs` positional arguments followed by the values of the keywords named in `kwnames` (a
// tuple of str, or null), the layout of METH_FASTCALL | METH_KEYWORDS.
Result<Arguments, PyError> Bind(const Signature& signature, PyObject* const* args,
                                Py_ssize_t nargs, PyObject* kwnames);

// The same for a call made with a tuple of positional arguments and a dict of keywords (or null),
// the layout of a type's object-creation slot. The values stay borrowed from `args` and `kwargs`.
Result<Arguments, PyError> BindTupleAndDict(const Signature& signature, PyObject* args,
                                            PyObject* kwargs);

}  // namespace veln::py
