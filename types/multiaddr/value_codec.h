// The values that follow a protocol in a multiaddr: their text, their byte content and the checks
// both forms share. A value's byte form is its content, preceded by a varint length for the
// length-prefixed kinds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "types/multiaddr/multiaddr_error.h"
#include "types/multiaddr/protocol.h"

namespace veln::types {

// Peer identifiers are multihashes; this bounds their size (and so the Base58 work spent on a
// value from outside) far above any hash in use.
inline constexpr std::size_t kMaxPeerIdBytes = 128;

// Parses the text of a value and appends its byte form.
Status<MultiaddrError> AppendValueFromText(ValueKind kind, std::string_view text,
                                           std::vector<std::uint8_t>& out);

// Checks the content of a value read from the byte form.
Status<MultiaddrError> CheckValueContent(ValueKind kind, std::span<const std::uint8_t> content);

// Appends the text of a value whose content has passed CheckValueContent.
void AppendValueText(ValueKind kind, std::span<const std::uint8_t> content, std::string& out);

}  // namespace veln::types
