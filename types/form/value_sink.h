// The Python form of a record, written as a stream of values into an abstract sink: the Python
// module builds dicts, lists and namespaces from it over the CPython API, and the C++ tests render
// it as text. This layer never includes Python headers.
//
// Containers nest: BeginDict ... EndDict holds alternating keys and values; BeginList/EndList and
// BeginTuple/EndTuple hold values. A sink that cannot create a value (out of memory in the
// interpreter) records the failure, ignores the rest and reports it from failed().
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace veln::types::form {

class ValueSink {
 public:
  virtual ~ValueSink() = default;

  virtual void None() = 0;
  virtual void Bool(bool value) = 0;
  virtual void Int(std::int64_t value) = 0;
  virtual void UInt(std::uint64_t value) = 0;
  virtual void Int128(__int128 value) = 0;
  virtual void UInt128(unsigned __int128 value) = 0;
  virtual void Float(double value) = 0;
  virtual void Str(std::string_view value) = 0;
  virtual void Bytes(std::span<const std::uint8_t> value) = 0;

  virtual void BeginDict() = 0;
  virtual void EndDict() = 0;
  virtual void BeginList() = 0;
  virtual void EndList() = 0;
  virtual void BeginTuple() = 0;
  virtual void EndTuple() = 0;

  virtual bool failed() const = 0;

  // A dict entry whose key is a text.
  void Key(std::string_view key) { Str(key); }
};

}  // namespace veln::types::form
