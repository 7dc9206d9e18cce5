// ParseError: why a text is not a URL. Every failure of the parser is one of these kinds; Message()
// gives the exact text that callers put into their own error messages (manifest decoding, the proxy
// client, the Python surface), so the texts are part of what users and peers see.
#pragma once

#include <string_view>

namespace veln::url {

// The URL Standard names many more failures than these kinds. They fold onto them as follows:
// - kEmptyHost: host-missing (an empty host in a special URL; credentials or a port without a
//   host), and a domain that IDNA maps to nothing;
// - kIdnaError: IDNA processing errors (disallowed code points, bad Punycode, Bidi and ContextJ
//   rules);
// - kInvalidPort: port-out-of-range and port-invalid;
// - kInvalidIpv4Address: every IPv4 parser failure of a domain that ends in a number;
// - kInvalidIpv6Address: IPv6-unclosed and every IPv6 parser failure;
// - kInvalidDomainCharacter: forbidden host code points in opaque hosts, forbidden domain code
//   points in domains;
// - kRelativeUrlWithoutBase: missing-scheme-non-relative-URL without a base;
// - kRelativeUrlWithCannotBeABaseBase: missing-scheme-non-relative-URL against a base with an
//   opaque path (only fragments resolve against such a base);
// - kOverflow: an input or a serialisation longer than 4 GiB - 1 bytes.
enum class ParseError {
  kEmptyHost,
  kIdnaError,
  kInvalidPort,
  kInvalidIpv4Address,
  kInvalidIpv6Address,
  kInvalidDomainCharacter,
  kRelativeUrlWithoutBase,
  kRelativeUrlWithCannotBeABaseBase,
  kOverflow,
};

// The display text of an error kind, for example "empty host".
std::string_view Message(ParseError error);

}  // namespace veln::url
