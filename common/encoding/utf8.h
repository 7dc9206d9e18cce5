// UTF-8 for text that arrives as bytes, over ICU's UTF-8 macros. Well-formed means the sequences of
// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF. Where bytes must become text
// anyway (URL input, a server's error body), each maximal ill-formed subpart becomes one U+FFFD,
// the replacement rule of the Unicode standard and of the Encoding Standard's UTF-8 decoder.
#pragma once

#include <string>
#include <string_view>

namespace veln {

bool IsValidUtf8(std::string_view text);

// `bytes` with each maximal ill-formed subpart replaced by U+FFFD; well-formed input comes back
// unchanged.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace veln
