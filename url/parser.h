// The URL Standard's basic URL parser (without state override: this library has no URL setters),
// always with UTF-8 as the query encoding.
#pragma once

#include <string_view>

#include "common/result.h"
#include "url/parse_error.h"
#include "url/url_record.h"

namespace veln::url::internal {

// Parses any bytes (ill-formed UTF-8 is read as U+FFFD), resolving a relative reference against
// `base` when one is given (may be null).
Result<UrlRecord, ParseError> RunBasicParser(std::string_view input, const UrlRecord* base);

}  // namespace veln::url::internal
