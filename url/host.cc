/*
 * Turns the host part of a URL into its serialized text or a parse error. ParseHost picks the
 * path: bracketed input is IPv6, an opaque host is checked and percent-encoded, and the rest is
 * handled as a domain, which may turn out to be an IPv4 address.
 */
#include "url/host.h"

#include "common/encoding/utf8.h"
#include "url/idna.h"
#include "url/ipv4.h"
#include "url/ipv6.h"
#include "url/percent_encoding.h"

namespace veln::url::internal {
namespace {

bool IsForbiddenHostByte(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool IsForbiddenDomainByte(unsigned char c) {
  return IsForbiddenHostByte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

template <class Predicate>
bool ContainsAny(std::string_view text, Predicate forbidden) {
  for (char c : text) {
    if (forbidden(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

Result<std::string, ParseError> ParseOpaqueHost(std::string_view input) {
  // '%' passes this check, unlike the one for domains, so escapes are accepted here.
  if (ContainsAny(input, IsForbiddenHostByte)) return Err(ParseError::kInvalidDomainCharacter);
  std::string host;
  AppendPercentEncoded(host, input, EncodeSet::kC0Control);
  return host;
}

Result<std::string, ParseError> ParseDomain(std::string_view input) {
  // Decoding comes before the byte check, so %2F is judged as a slash.
  VELN_TRY(std::string ascii, DomainToAscii(ToValidUtf8(PercentDecode(input))));
  if (ContainsAny(ascii, IsForbiddenDomainByte)) return Err(ParseError::kInvalidDomainCharacter);
  // A name that ends in a number must parse as IPv4; on failure the error is returned, with no
  // fallback to a name.
  if (!EndsInNumber(ascii)) return ascii;
  VELN_TRY(std::uint32_t address, ParseIpv4(ascii));
  return SerializeIpv4(address);
}

}  // namespace

Result<std::string, ParseError> ParseHost(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return Err(ParseError::kInvalidIpv6Address);
    VELN_TRY(Ipv6Address address, ParseIpv6(input.substr(1, input.size() - 2)));
    return "[" + SerializeIpv6(address) + "]";
  }
  if (is_opaque) return ParseOpaqueHost(input);
  return ParseDomain(input);
}

}  // namespace veln::url::internal
