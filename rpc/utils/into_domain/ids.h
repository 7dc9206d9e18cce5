// The domain identifiers of the value types' 32-byte values: an address read as an object ID or as
// an account address, a digest read as one of the named digests.
#pragma once

#include "rpc/types/address.h"
#include "rpc/types/digest.h"
#include "types/base/address.h"
#include "types/digests/digest.h"
#include "types/object/object_id.h"

namespace veln::rpc::utils {

// An address read as an identifier of the same 32 bytes: veln::types::ObjectID or VelnAddress.
template <class Id>
Id from(const types::address::Address& address) {
  return Id(address.bytes());
}

// A digest read as one of the named digests.
template <class NamedDigest>
NamedDigest from(const types::digest::Digest& digest) {
  return NamedDigest(digest.bytes());
}

}  // namespace veln::rpc::utils
