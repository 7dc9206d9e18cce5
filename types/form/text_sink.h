// A ValueSink that renders the Python form as Python-literal text, for tests:
// {'a': 1, 'b': [None, True], 'c': ('x', b'\x00')}.
#pragma once

#include <string>
#include <vector>

#include "types/form/value_sink.h"

namespace veln::types::form {

// Renders each value as Python text and gathers the result in one string, text_, which text()
// exposes by reference. None, bools and 64-bit integers go through Scalar, and brackets through
// Open and Close, with levels_ holding a bracket kind and an item count per level. EndTuple stands
// apart from the other closers: Python needs ('x',) for a one-element tuple, so a bare bracket is
// not enough there.
class TextSink final : public ValueSink {
 public:
  void None() override { Scalar("None"); }
  void Bool(bool value) override { Scalar(value ? "True" : "False"); }
  void Int(std::int64_t value) override { Scalar(std::to_string(value)); }
  void UInt(std::uint64_t value) override { Scalar(std::to_string(value)); }
  void Int128(__int128 value) override;
  void UInt128(unsigned __int128 value) override;
  void Float(double value) override;
  void Str(std::string_view value) override;
  void Bytes(std::span<const std::uint8_t> value) override;

  void BeginDict() override { Open('{'); }
  void EndDict() override { Close('}'); }
  void BeginList() override { Open('['); }
  void EndList() override { Close(']'); }
  void BeginTuple() override { Open('('); }
  void EndTuple() override;

  bool failed() const override { return false; }

  const std::string& text() const { return text_; }

 private:
  struct Level {
    char kind;
    std::size_t items = 0;
  };
  void Separate();
  void Scalar(std::string_view text);
  void Open(char bracket);
  void Close(char bracket);

  std::string text_;
  std::vector<Level> levels_;
};

}  // namespace veln::types::form
