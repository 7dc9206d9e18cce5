// Multiaddr: a network address in the multiformats multiaddr format, such as
// "/dns/validator-0.example/tcp/8080/http" or "/ip4/127.0.0.1/udp/9000/quic-v1". Validators
// publish their addresses in this form.
//
// The address is a sequence of components, each a protocol optionally followed by a value. The
// text form writes each component as "/" name ["/" value]; the byte form as the protocol's varint
// code followed by the value's bytes (varint-length-prefixed for names, peer ids and paths). A
// Multiaddr always holds a valid byte form; it is a plain value, compared and ordered by its bytes.
//
// Supported protocols: ip4, ip6, tcp, udp, dns, dns4, dns6, dnsaddr, quic, quic-v1, http, https,
// ws, wss, p2p (a multihash peer id, Base58 in text) and unix (a path, which takes the rest of the
// text, so it comes last).
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "types/multiaddr/multiaddr_error.h"

namespace veln::types {

class Multiaddr {
 public:
  // The address with no components (text "", no bytes).
  Multiaddr() = default;
  static Multiaddr empty() { return Multiaddr(); }

  // Parses the text form. The empty text gives the empty address; any other text must begin
  // with "/".
  static Result<Multiaddr, MultiaddrError> from_str(std::string_view text);

  // Parses the byte form.
  static Result<Multiaddr, MultiaddrError> from_bytes(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::string to_string() const;
  bool is_empty() const { return bytes_.empty(); }

  friend bool operator==(const Multiaddr&, const Multiaddr&) = default;
  friend std::strong_ordering operator<=>(const Multiaddr&, const Multiaddr&) = default;

 private:
  explicit Multiaddr(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::vector<std::uint8_t> bytes_;
};

}  // namespace veln::types
