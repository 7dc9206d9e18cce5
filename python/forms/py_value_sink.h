// PyValueSink: the Python form of a record (types/form/write.h) built as Python objects: dicts,
// lists, tuples, str, int, float, bool, bytes and None.
//
// Used with the interpreter lock held, for one value. The first object the interpreter cannot
// create (out of memory, a text that is not UTF-8, an unhashable key) makes the sink fail for
// good: it keeps that exception, releases everything built so far and ignores the rest of the
// stream. Take() hands over the finished value or the exception; the sink owns every reference
// until then, so nothing leaks on any path.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/ref.h"
#include "types/form/value_sink.h"

namespace veln::py {

class PyValueSink final : public types::form::ValueSink {
 public:
  void None() override;
  void Bool(bool value) override;
  void Int(std::int64_t value) override;
  void UInt(std::uint64_t value) override;
  void Int128(__int128 value) override;
  void UInt128(unsigned __int128 value) override;
  void Float(double value) override;
  void Str(std::string_view value) override;
  void Bytes(std::span<const std::uint8_t> value) override;

  void BeginDict() override;
  void EndDict() override { Close(); }
  void BeginList() override;
  void EndList() override { Close(); }
  void BeginTuple() override;
  void EndTuple() override { Close(); }

  bool failed() const override { return error_.has_value(); }

  // The one value written, or the exception that stopped the sink. A writer that left containers
  // open or wrote nothing is a programming error and ends the process.
  PyResult Take() &&;

 private:
  enum class Kind { kDict, kList, kTuple };
  struct Open {
    Kind kind;
    Ref container;  // a dict, or a list (a tuple is collected as a list and frozen when closed)
    Ref key;        // in a dict: the key waiting for its value
  };

  // Places a new value (a new reference, or null when creating it failed) into the innermost
  // open container, or makes it the result.
  void Put(PyObject* new_reference);
  void Begin(Kind kind, PyObject* new_container);
  void Close();
  void Fail();

  std::vector<Open> open_;
  Ref result_;
  std::optional<PyError> error_;
};

}  // namespace veln::py
