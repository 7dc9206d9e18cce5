// The domain object set of an ObjectSet message: each object through its value type, with its ID
// put back in front of its contents. The digest the node sends with an object is not used.
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/object/object.h"
#include "types/object/object_set.h"

namespace veln::rpc::utils {

// One object; a message that does not convert is the invalid field "object", its own error as the
// cause.
Result<veln::types::Object, TryFromProtoError> try_from(const proto::veln::Object& message);

// An object that does not convert fails the whole set as the invalid field "object", its own error
// as the cause. Objects with the same ID and version leave one entry, the later one.
Result<veln::types::ObjectSet, TryFromProtoError> try_from(
    const proto::veln::ObjectSet& message);

}  // namespace veln::rpc::utils
