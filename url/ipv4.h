// IPv4 hosts of special URLs: the URL Standard's IPv4 parser, which accepts one to four parts in
// decimal, octal (leading 0) or hexadecimal (leading 0x), and the dotted-decimal serialiser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "url/parse_error.h"

namespace veln::url::internal {

// Whether an ASCII domain is to be read as an IPv4 address: its last non-empty label is a number.
bool EndsInNumber(std::string_view domain);

// Parses a domain that ends in a number; a malformed one is kInvalidIpv4Address.
Result<std::uint32_t, ParseError> ParseIpv4(std::string_view domain);

std::string SerializeIpv4(std::uint32_t address);

}  // namespace veln::url::internal
