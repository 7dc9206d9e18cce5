/*
 * Converts the node's record of a shared object that a transaction took as input but left
 * unchanged. The object ID, the kind and the version are checked in that order, and the kind then
 * decides which alternative is stored. Only ReadOnlyRoot reads the digest; for the other kinds a
 * digest in the message is ignored, even if it would not parse.
 */
#include "rpc/types/effects.h"
#include "rpc/types/required.h"

namespace veln::rpc::types::effects {
namespace {

using proto::kFieldName;
using Message = proto::veln::UnchangedSharedObject;
using utils::TryFromProtoError;

enum InputKind : std::int32_t {
  kReadOnlyRoot = 1,
  kMutateDeleted = 2,
  kReadDeleted = 3,
  kCancelled = 4,
};

// The range test works because the kinds are numbered without gaps from 1 to 4.
bool IsInputKind(std::int32_t kind) { return kind >= kReadOnlyRoot && kind <= kCancelled; }

}  // namespace

// The kind is judged before the version, and every kind needs the version.
Result<UnchangedSharedObject, TryFromProtoError> UnchangedSharedObject::try_from(
    const Message& message) {
  UnchangedSharedObject unchanged;
  VELN_TRY(unchanged.object_id,
           ParseRequired<&Message::object_id>(message, address::Address::from_str));
  // An absent kind becomes 0, which lies outside the range, and so fails as an unknown kind.
  const std::int32_t kind = message.kind.value_or(0);
  if (!IsInputKind(kind)) {
    return Err(TryFromProtoError::invalid(kFieldName<&Message::kind>, "unknown InputKind"));
  }
  VELN_TRY(std::uint64_t version, Required<&Message::version>(message));
  switch (kind) {
    case kReadOnlyRoot: {
      VELN_TRY(digest::Digest digest,
               ParseRequired<&Message::digest>(message, digest::Digest::from_str));
      unchanged.kind = ReadOnlyRoot{version, digest};
      break;
    }
    case kMutateDeleted:
      unchanged.kind = MutateDeleted{version};
      break;
    case kReadDeleted:
      unchanged.kind = ReadDeleted{version};
      break;
    // Only kCancelled can arrive here, because IsInputKind has turned away the rest. A kind added
    // to the range without its own case would silently be stored as Cancelled.
    default:
      unchanged.kind = Cancelled{version};
      break;
  }
  return unchanged;
}

}  // namespace veln::rpc::types::effects
