// Percent-encoding and -decoding of URL components. The encode sets are the URL Standard's; every
// byte at or above 0x80 (any part of a non-ASCII code point's UTF-8 form) is in every set, so
// encoding works byte by byte on UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace veln::url::internal {

enum class EncodeSet {
  kC0Control,     // C0 controls and above U+007E: opaque paths and opaque hosts
  kFragment,      // C0 control set plus space " < > `
  kQuery,         // C0 control set plus space " # < >: queries of non-special URLs
  kSpecialQuery,  // query set plus ': queries of special URLs
  kPath,          // query set plus ? ` { }
  kUserinfo,      // path set plus / : ; = @ [ \ ] ^ |
};

bool InEncodeSet(unsigned char byte, EncodeSet set);

// Appends `bytes` to `out`, writing each byte of the set as "%XX" (upper-case hexadecimal).
void AppendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set);

// Replaces each "%XX" (two hexadecimal digits) by its byte; any other '%' stays as it is.
std::string PercentDecode(std::string_view text);

}  // namespace veln::url::internal
