// How the domain's identifiers, references, times and byte values appear in the fields of node
// messages: addresses as 64 lowercase hex digits without a prefix, object IDs inside references in
// that address form, digests as Base58 text, times as Timestamps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rpc/proto/message.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/proto/well_known.h"
#include "types/base/address.h"
#include "types/object/object.h"
#include "types/object/object_id.h"

namespace veln::rpc::utils {

// The ID's 32 bytes as an address text: 64 digits, no "0x".
std::string ObjectIdAsAddressText(const ::veln::types::ObjectID& id);

std::vector<std::string> AddressTexts(const std::vector<::veln::types::VelnAddress>& addresses);

// All three fields present: the ID as address text, the version, the digest as Base58.
proto::veln::ObjectReference ToObjectReferenceMessage(const ::veln::types::ObjectRef& reference);
std::vector<proto::veln::ObjectReference> ToObjectReferenceMessages(
    const std::vector<::veln::types::ObjectRef>& references);

// Whole seconds and the milliseconds left over as nanoseconds.
proto::Timestamp TimestampFromMillis(std::uint64_t milliseconds);

inline proto::Bytes CopyBytes(std::span<const std::uint8_t> bytes) {
  return proto::Bytes(bytes.begin(), bytes.end());
}

}  // namespace veln::rpc::utils
