/*
 * Keeps the supported protocols in one constant table, searched by name when text is parsed and by
 * code when bytes are read. The value kind found there decides, through FixedValueSize, whether
 * the reader takes a known number of bytes or first reads a length.
 */
#include "types/multiaddr/protocol.h"

#include <algorithm>
#include <array>

namespace veln::types {
namespace {

// Codes of the published multiaddr protocol table.
constexpr std::array<Protocol, 16> kProtocols = {{
    {"ip4", 0x04, ValueKind::Ip4},
    {"tcp", 0x06, ValueKind::Port},
    {"ip6", 0x29, ValueKind::Ip6},
    {"dns", 0x35, ValueKind::DomainName},
    {"dns4", 0x36, ValueKind::DomainName},
    {"dns6", 0x37, ValueKind::DomainName},
    {"dnsaddr", 0x38, ValueKind::DomainName},
    {"udp", 0x0111, ValueKind::Port},
    {"unix", 0x0190, ValueKind::Path},
    {"p2p", 0x01A5, ValueKind::PeerId},
    {"https", 0x01BB, ValueKind::None},
    {"quic", 0x01CC, ValueKind::None},
    {"quic-v1", 0x01CD, ValueKind::None},
    {"ws", 0x01DD, ValueKind::None},
    {"wss", 0x01DE, ValueKind::None},
    {"http", 0x01E0, ValueKind::None},
}};

// The pointer leads into a table with static lifetime, so it stays valid and is not the caller's
// to free; no match gives nullptr.
template <class Match>
const Protocol* Find(Match match) {
  auto found = std::find_if(kProtocols.begin(), kProtocols.end(), match);
  return found == kProtocols.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::size_t> FixedValueSize(ValueKind kind) {
  switch (kind) {
    case ValueKind::None:
      // Zero is a known size. With nullopt, ReadComponent would read a length varint after a
      // protocol such as http.
      return 0;
    case ValueKind::Ip4:
      return 4;
    case ValueKind::Ip6:
      return 16;
    case ValueKind::Port:
      return 2;
    case ValueKind::DomainName:
    case ValueKind::PeerId:
    case ValueKind::Path:
      return std::nullopt;
  }
  return std::nullopt;
}

// The match is exact: "TCP" is not found, nor is the empty name that a trailing "/" produces.
const Protocol* FindProtocol(std::string_view name) {
  return Find([name](const Protocol& p) { return p.name == name; });
}

const Protocol* FindProtocol(std::uint32_t code) {
  return Find([code](const Protocol& p) { return p.code == code; });
}

}  // namespace veln::types
