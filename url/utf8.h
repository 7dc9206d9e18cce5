// Turning arbitrary bytes into well-formed UTF-8, the way the URL Standard's UTF-8 decoder does:
// each maximal ill-formed subsequence becomes U+FFFD. Callers hand the parser any bytes; from here
// on the parser only ever sees valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace veln::url::internal {

std::string ToValidUtf8(std::string_view bytes);

}  // namespace veln::url::internal
