// The parts of an executed transaction that go straight from node messages to domain records:
// the returned objects and the balance changes.
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/effects/balance_change.h"
#include "types/object/object.h"
#include "types/object/object_set.h"

namespace veln::rpc::utils {

// The domain objects of Object and ObjectSet messages: each object through its value type, with
// its ID put back in front of its contents. The digest the node sends with an object is not used.
//
// One object; a message that does not convert is the invalid field "object", its own error as the
// cause.
Result<veln::types::Object, TryFromProtoError> try_from(const proto::veln::Object& message);

// An object that does not convert fails the whole set as the invalid field "object", its own error
// as the cause. Objects with the same ID and version leave one entry, the later one.
Result<veln::types::ObjectSet, TryFromProtoError> try_from(
    const proto::veln::ObjectSet& message);

// The domain balance change of a BalanceChange message: the address as an account address literal
// and the amount as a signed 128-bit decimal text, both required.
Result<veln::types::BalanceChange, TryFromProtoError> try_from(
    const proto::veln::BalanceChange& message);

}  // namespace veln::rpc::utils
