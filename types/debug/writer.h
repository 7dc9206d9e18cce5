// The debug text of records: the shape that reaches users through error texts and log events.
// Writer holds the output and the escaping rules of texts and byte strings; debug/write.h walks
// record declarations with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veln::types::debug {

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // Text as written, with no quoting (names, punctuation, numbers already formatted).
  Writer& Raw(std::string_view text) {
    out_ += text;
    return *this;
  }
  // A text in double quotes. Backslash and double quote are escaped with a backslash; tab,
  // carriage return, line feed and NUL print as \t, \r, \n and \0; characters that are not
  // printable, and characters that extend a grapheme, print as \u{hex}; the rest as is.
  Writer& QuotedText(std::string_view text);
  // A byte string literal b"...": bytes 0x20 to 0x7E as themselves (quote and backslash escaped),
  // NUL, tab, line feed and carriage return as \0, \t, \n, \r, every other byte as \xNN.
  Writer& ByteStringLiteral(std::span<const std::uint8_t> bytes);
  Writer& Unsigned(unsigned __int128 value);
  Writer& Signed(__int128 value);
  // Floats the way the debug form shows them: the shortest text that reads back, "1.0" for whole
  // numbers, exponent form below 1e-4 and from 1e16 on ("1e30", "1.5e-5").
  Writer& Float(double value);
  Writer& Float(float value);

  std::string& out() { return out_; }

 private:
  std::string& out_;
};

}  // namespace veln::types::debug
