/*
 * Maps each error kind to its fixed text. The switch has no default case, so a compiler that warns
 * about unhandled enumerators can point out a kind added without a text. The views refer to string
 * literals and stay valid for the life of the program.
 */
#include "url/parse_error.h"

namespace veln::url {

std::string_view Message(ParseError error) {
  switch (error) {
    case ParseError::kEmptyHost:
      return "empty host";
    case ParseError::kIdnaError:
      return "invalid international domain name";
    case ParseError::kInvalidPort:
      return "invalid port number";
    case ParseError::kInvalidIpv4Address:
      return "invalid IPv4 address";
    case ParseError::kInvalidIpv6Address:
      return "invalid IPv6 address";
    case ParseError::kInvalidDomainCharacter:
      return "invalid domain character";
    case ParseError::kRelativeUrlWithoutBase:
      return "relative URL without a base";
    case ParseError::kRelativeUrlWithCannotBeABaseBase:
      return "relative URL with a cannot-be-a-base base";
    case ParseError::kOverflow:
      return "URLs more than 4 GB are not supported";
  }
  return "invalid URL";  // not reached: the switch covers every kind
}

}  // namespace veln::url
