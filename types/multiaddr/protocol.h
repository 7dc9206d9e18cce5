// The multiaddr protocols this codec understands: each protocol's name in the text form, its code
// in the byte form, and the kind of value that follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veln::types {

enum class ValueKind {
  None,        // no value (quic, http, ws, ...)
  Ip4,         // 4 bytes; dotted decimal text
  Ip6,         // 16 bytes; RFC 5952 text
  Port,        // 2 bytes big-endian; decimal text
  DomainName,  // length-prefixed UTF-8 name
  PeerId,      // length-prefixed multihash; Base58 text
  Path,        // length-prefixed UTF-8 path; takes the whole rest of the text
};

struct Protocol {
  std::string_view name;
  std::uint32_t code;
  ValueKind value;
};

// The byte size of a fixed-size value, or nullopt for a length-prefixed one (0 for None).
std::optional<std::size_t> FixedValueSize(ValueKind kind);

const Protocol* FindProtocol(std::string_view name);
const Protocol* FindProtocol(std::uint32_t code);

}  // namespace veln::types
