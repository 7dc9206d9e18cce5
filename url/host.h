// The URL Standard's host parser: bracketed IPv6 literals, opaque hosts of non-special URLs, and
// domains of special URLs (percent-decoded, mapped through IDNA, read as IPv4 when they end in a
// number). The result is the host's serialisation, the text a URL writes after "//".
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "url/parse_error.h"

namespace veln::url::internal {

// `input` is the host text of the URL, still percent-encoded; `is_opaque` is true for non-special
// schemes. Special schemes never pass an empty input.
Result<std::string, ParseError> ParseHost(std::string_view input, bool is_opaque);

}  // namespace veln::url::internal
