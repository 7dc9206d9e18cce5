// UTF-8 validity as the format requires it of texts: well-formed sequences only (no overlong
// forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <string_view>

namespace veln::types::bcs {

bool IsValidUtf8(std::string_view text);

}  // namespace veln::types::bcs
