// IPv6 hosts: the URL Standard's IPv6 parser (with "::" compression and an embedded dotted IPv4
// tail) and its serialiser, which writes lower-case hexadecimal and compresses the first longest
// run of two or more zero pieces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "url/parse_error.h"

namespace veln::url::internal {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Parses the text between the brackets; a malformed address is kInvalidIpv6Address.
Result<Ipv6Address, ParseError> ParseIpv6(std::string_view text);

// The address without brackets.
std::string SerializeIpv6(const Ipv6Address& address);

}  // namespace veln::url::internal
