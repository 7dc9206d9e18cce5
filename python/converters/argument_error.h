// ArgumentError: why an argument of a Python method was refused by a converter that needs no
// interpreter. Its message() is the whole text of the ValueError the caller sees
// (forms/errors.h: to_py_val_err).
#pragma once

#include <string>

namespace veln::py {

struct ArgumentError {
  std::string text;
  const std::string& message() const { return text; }
  friend bool operator==(const ArgumentError&, const ArgumentError&) = default;
};

}  // namespace veln::py
