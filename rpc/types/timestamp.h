// The node's timestamps (seconds and nanoseconds since the Unix epoch, both signed) as the
// unsigned milliseconds the value types and domain records hold.
#pragma once

#include <cstdint>

#include "common/result.h"
#include "rpc/proto/well_known.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types {

// Nanoseconds of a second or more carry into the seconds; what is left below a millisecond is
// dropped. Negative seconds fail as the field "seconds", negative nanoseconds as "nanos", and a
// time beyond the largest u64 of milliseconds as "seconds + nanos".
Result<std::uint64_t, utils::TryFromProtoError> TimestampMillis(const proto::Timestamp& timestamp);

}  // namespace veln::rpc::types
