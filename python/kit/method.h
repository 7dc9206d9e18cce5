// Method records: one row of a class's method table per Python method, built from the method's
// text signature, its description and its body.
//
//   PyMethodDef kMethods[] = {
//       Method<"to_veln(shannons)", "Convert shannons to VELN.", &ToVeln>(),
//       Method<"address($self)", "Return the address.", &Address>(),
//       kEndOfMethods,
//   };
//
// The text signature gives the Python name (the text before "("), static or instance ("$self"
// first) and the calling convention (METH_NOARGS without parameters, METH_FASTCALL |
// METH_KEYWORDS otherwise). The docstring is the signature, a "--" line, an empty line and the
// description, so the interpreter derives __text_signature__ from it. The body has the shape the
// signature implies and returns a PyResult:
//
//   static, no parameters      PyResult Body();
//   static, parameters         PyResult Body(const Arguments& args);
//   instance, no parameters    PyResult Body(PyObject* self);
//   instance, parameters       PyResult Body(PyObject* self, const Arguments& args);
//
// An instance body receives `self` already checked by the interpreter's method descriptor to be an
// instance of the class. Bodies run through Guarded (kit/entry_guard.h): a C++ exception never
// reaches the interpreter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "python/kit/arguments.h"
#include "python/kit/entry_guard.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "python/kit/signature.h"
#include "types/record/fixed_string.h"

namespace veln::py {

using types::record::FixedString;

// A NUL-terminated string built at compile time (docstrings and method names).
template <std::size_t N>
struct ConstText {
  char chars[N] = {};
};

template <FixedString Text, FixedString Description>
inline constexpr auto kDocstring = [] {
  constexpr std::string_view kSeparator = "\n--\n\n";
  ConstText<Text.view().size() + kSeparator.size() + Description.view().size() + 1> doc;
  char* out = std::copy(Text.view().begin(), Text.view().end(), doc.chars);
  out = std::copy(kSeparator.begin(), kSeparator.end(), out);
  std::copy(Description.view().begin(), Description.view().end(), out);
  return doc;
}();

template <FixedString Text>
inline constexpr Signature kSignatureOf = ParseSignature(Text.view());

// The method's name with its terminating NUL, as the interpreter wants it.
template <FixedString Text>
inline constexpr auto kMethodName = [] {
  constexpr std::string_view kName = ParseSignature(Text.view()).name;
  ConstText<kName.size() + 1> name;
  std::copy(kName.begin(), kName.end(), name.chars);
  return name;
}();

// What the interpreter gets back from a body: the new reference, or null with the error raised.
inline PyObject* Deliver(PyResult result) {
  if (!result.ok()) return std::move(result).error().Raise();
  return std::move(result).value().release();
}

namespace internal {

template <const Signature& S, auto Body>
PyObject* CallNoArgs(PyObject* self, PyObject* /*unused*/) {
  return Guarded([self]() -> PyObject* {
    if constexpr (S.instance) {
      return Deliver(Body(self));
    } else {
      return Deliver(Body());
    }
  });
}

template <const Signature& S, auto Body>
PyObject* CallFast(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return Guarded([=]() -> PyObject* {
    auto bound = Bind(S, args, nargs, kwnames);
    if (!bound.ok()) return std::move(bound).error().Raise();
    if constexpr (S.instance) {
      return Deliver(Body(self, *bound));
    } else {
      return Deliver(Body(*bound));
    }
  });
}

template <class F>
PyCFunction AsCFunction(F* function) {
  // The interpreter calls each entry point by the convention its flags name.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

}  // namespace internal

template <FixedString Text, FixedString Description, auto Body>
PyMethodDef Method() {
  static constexpr const Signature& kSignature = kSignatureOf<Text>;
  const int binding = kSignature.instance ? 0 : METH_STATIC;
  if constexpr (kSignature.count == 0) {
    static_assert(kSignature.instance ? std::is_invocable_r_v<PyResult, decltype(Body), PyObject*>
                                      : std::is_invocable_r_v<PyResult, decltype(Body)>,
                  "the body does not match a method without parameters");
    return {kMethodName<Text>.chars, internal::AsCFunction(&internal::CallNoArgs<kSignature, Body>),
            METH_NOARGS | binding, kDocstring<Text, Description>.chars};
  } else {
    static_assert(kSignature.instance
                      ? std::is_invocable_r_v<PyResult, decltype(Body), PyObject*, const Arguments&>
                      : std::is_invocable_r_v<PyResult, decltype(Body), const Arguments&>,
                  "the body does not match a method with parameters");
    return {kMethodName<Text>.chars, internal::AsCFunction(&internal::CallFast<kSignature, Body>),
            METH_FASTCALL | METH_KEYWORDS | binding, kDocstring<Text, Description>.chars};
  }
}

inline constexpr PyMethodDef kEndOfMethods{nullptr, nullptr, 0, nullptr};

}  // namespace veln::py
