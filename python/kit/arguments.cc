/*
 * Matches the arguments of a call to parameter slots and words the TypeErrors. BindTupleAndDict
 * flattens its tuple and dict into the vector-call layout and passes them to Bind, so both kinds
 * of call follow the same rules. Bind fills slots by position, then by keyword, and checks for
 * missing ones last. The result points to the signature and borrows the values, so both must
 * outlive it.
 */
#include "python/kit/arguments.h"

#include <string>
#include <vector>

#include "python/kit/ref.h"

namespace veln::py {
namespace {

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

std::string Prefix(const Signature& signature) { return std::string(signature.name) + "()"; }

// Gives "1 positional argument" but "0 positional arguments" and "2 positional arguments".
std::string Plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

PyError TooManyPositional(const Signature& signature, Py_ssize_t given) {
  return PyError::TypeError(Prefix(signature) + " takes " +
                            Plural(signature.positional, "positional argument") + " but " +
                            std::to_string(given) + (given == 1 ? " was" : " were") + " given");
}

// The parameters still missing, named the way Python names them for a function.
Status<PyError> CheckRequired(const Signature& signature,
                              const std::array<bool, Signature::kMaxParameters>& bound) {
  // Positional parameters are checked first; missing keyword-only ones are reported only when no
  // positional one is missing.
  for (const bool keyword_only : {false, true}) {
    std::vector<std::string_view> missing;
    for (std::size_t i = 0; i < signature.count; ++i) {
      const Parameter& parameter = signature.parameters[i];
      if (parameter.required && !bound[i] && parameter.keyword_only == keyword_only) {
        missing.push_back(parameter.name);
      }
    }
    if (missing.empty()) continue;
    std::string names;
    for (std::size_t i = 0; i < missing.size(); ++i) {
      // Three missing names read 'a', 'b' and 'c': the last one is joined with "and", the earlier
      // ones with commas.
      if (i > 0) names += i + 1 == missing.size() ? " and " : ", ";
      names += Quoted(missing[i]);
    }
    const char* kind = keyword_only ? "required keyword-only argument"
                                    : "required positional argument";
    return Err(PyError::TypeError(Prefix(signature) + " missing " + Plural(missing.size(), kind) +
                                  ": " + names));
  }
  return {};
}

}  // namespace

Argument Arguments::operator[](std::size_t index) const {
  // Without this check, an index between count and kMaxParameters would look like an omitted
  // argument.
  if (index >= signature_->count) ResultAccessFailure("argument index beyond the signature");
  return {signature_->parameters[index].name, values_[index]};
}

Result<Arguments, PyError> Bind(const Signature& signature, PyObject* const* args,
                                Py_ssize_t nargs, PyObject* kwnames) {
  // This also bounds the loop below, which uses the position as the slot index and so relies on
  // the signature listing its positional parameters first.
  if (nargs > static_cast<Py_ssize_t>(signature.positional)) {
    return Err(TooManyPositional(signature, nargs));
  }
  Arguments arguments(signature);
  std::array<bool, Signature::kMaxParameters> bound{};
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    arguments.Set(static_cast<std::size_t>(i), args[i]);
    bound[static_cast<std::size_t>(i)] = true;
  }
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(PyTuple_GET_ITEM(kwnames, k), &size);
    // A keyword that cannot be written as UTF-8 keeps the interpreter's own exception instead of
    // becoming a TypeError.
    if (data == nullptr) return Err(PyError::Fetch());
    const std::string_view keyword(data, static_cast<std::size_t>(size));
    std::size_t index = 0;
    while (index < signature.count && signature.parameters[index].name != keyword) ++index;
    if (index == signature.count) {
      return Err(PyError::TypeError(Prefix(signature) + " got an unexpected keyword argument " +
                                    Quoted(keyword)));
    }
    // Catches a parameter given by position and again by name, as in f(1, a=2) where a is the
    // first parameter.
    if (bound[index]) {
      return Err(PyError::TypeError(Prefix(signature) + " got multiple values for argument " +
                                    Quoted(keyword)));
    }
    // Keyword values follow the positional ones: with nargs 2, the first keyword's value is
    // args[2].
    arguments.Set(index, args[nargs + k]);
    bound[index] = true;
  }
  // Runs after both loops, because a required positional parameter may also have been passed by
  // keyword.
  VELN_CHECK(CheckRequired(signature, bound));
  return arguments;
}

Result<Arguments, PyError> BindTupleAndDict(const Signature& signature, PyObject* args,
                                            PyObject* kwargs) {
  const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
  std::vector<PyObject*> flat(&PyTuple_GET_ITEM(args, 0), &PyTuple_GET_ITEM(args, 0) + nargs);
  Ref kwnames;
  // With no keywords kwnames stays null, which Bind reads as zero keywords.
  if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
    VELN_TRY(kwnames, Checked(PyTuple_New(PyDict_GET_SIZE(kwargs))));
    Py_ssize_t position = 0;
    Py_ssize_t k = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
      // The tuple takes over a reference, so the key needs a new one. Name and value are added in
      // the same step, which keeps name k paired with flat[nargs + k].
      PyTuple_SET_ITEM(kwnames.get(), k++, Py_NewRef(key));
      flat.push_back(value);
    }
  }
  // nargs counts only the positional part of flat. Both temporaries may go once Bind returns,
  // since the result holds copies of the object pointers and takes its names from the signature.
  return Bind(signature, flat.data(), nargs, kwnames.get());
}

}  // namespace veln::py
