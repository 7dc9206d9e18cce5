// The escapes of the debug form, shared by the record and the protobuf debug writers: texts in
// double quotes, byte strings as byte-string literals. The debug form reaches users inside error
// texts and log events, so both writers must escape alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veln {

// `"text"`: backslash, double quote, \0 \t \n \r escaped; characters that do not print (controls,
// format, separators other than the space, unassigned, private use) and combining marks as
// \u{hex}; a byte that is not UTF-8 as the replacement character.
void AppendQuotedText(std::string& out, std::string_view text);

// `b"bytes"`: printable ASCII as itself (backslash and double quote escaped), \0 \t \n \r, every
// other byte as \xhh.
void AppendByteStringLiteral(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace veln
