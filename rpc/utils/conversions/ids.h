// The domain identifiers of the value types' 32-byte values: an address read as an object ID or as
// an account address, a digest read as one of the named digests.
#pragma once

#include "rpc/types/address.h"
#include "rpc/types/digest.h"
#include "types/base/address.h"
#include "types/digests/digest.h"
#include "types/object/object_id.h"

namespace veln::rpc::utils {

inline veln::types::ObjectID ToObjectId(const types::address::Address& address) {
  return veln::types::ObjectID(address.bytes());
}

inline veln::types::VelnAddress ToVelnAddress(const types::address::Address& address) {
  return veln::types::VelnAddress(address.bytes());
}

template <class NamedDigest>
NamedDigest ToNamedDigest(const types::digest::Digest& digest) {
  return NamedDigest(digest.bytes());
}

}  // namespace veln::rpc::utils
