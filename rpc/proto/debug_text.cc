/*
 * Appends text and byte strings to the caller's output as quoted, escaped literals. Both writers
 * try the shared short escapes first, then apply their own rule to what is left: text keeps other
 * UTF-8 bytes as they are, while byte strings keep just printable ASCII.
 */
#include "rpc/proto/debug_text.h"

#include <cstdio>

namespace veln::rpc::proto {
namespace {

// The escapes texts and byte strings share; false for any other character.
bool AppendCommonEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    case '\0':
      out += "\\0";
      return true;
    case '\t':
      out += "\\t";
      return true;
    case '\n':
      out += "\\n";
      return true;
    case '\r':
      out += "\\r";
      return true;
    default:
      return false;
  }
}

void AppendUnicodeEscape(std::string& out, unsigned code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", code);
  out += buffer;
}

}  // namespace

void AppendQuotedText(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (AppendCommonEscape(out, c)) continue;
    if (c < 0x20 || c == 0x7F) {
      AppendUnicodeEscape(out, c);
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, the C1 control characters.
      AppendUnicodeEscape(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void AppendByteString(std::string& out, std::span<const std::uint8_t> bytes) {
  out += "b\"";
  for (std::uint8_t b : bytes) {
    if (AppendCommonEscape(out, b)) continue;
    if (b >= 0x20 && b <= 0x7E) {
      out += static_cast<char>(b);
    } else {
      char buffer[8];
      // Zero-padded to two digits: 0x05 gives \x05.
      std::snprintf(buffer, sizeof buffer, "\\x%02x", b);
      out += buffer;
    }
  }
  out += '"';
}

}  // namespace veln::rpc::proto
