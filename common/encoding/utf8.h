// UTF-8 validation for text that arrives as bytes (canonical-encoding texts, network address
// components): well-formed sequences only, so no overlong forms, no surrogates, nothing above
// U+10FFFF.
#pragma once

#include <string_view>

namespace veln {

bool IsValidUtf8(std::string_view text);

}  // namespace veln
