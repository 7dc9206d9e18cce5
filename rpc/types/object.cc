#include "rpc/types/object.h"

#include "rpc/types/required.h"

namespace veln::rpc::types::object {
namespace {

enum OwnerKind : std::int32_t { kAddressOwner = 1, kSharedOwner = 2, kImmutableOwner = 3 };

}  // namespace

Result<Owner, utils::TryFromProtoError> Owner::try_from(const proto::veln::Owner& message) {
  switch (message.kind.value_or(0)) {
    case kAddressOwner: {
      // An absent address reads as the empty text and so fails as invalid, not as missing.
      VELN_TRY(address::Address owner_address,
               ParseField(message.address.value_or(""), "address", address::Address::from_str));
      return Owner{owner_address};
    }
    case kSharedOwner:
      return Owner{SharedOwner{message.version.value_or(0)}};
    case kImmutableOwner:
      return Owner{ImmutableOwner{}};
    default:
      return Err(utils::TryFromProtoError::invalid("kind", "unknown OwnerKind"));
  }
}

Result<Object, utils::TryFromProtoError> Object::try_from(const proto::veln::Object& message) {
  Object object;
  VELN_TRY(object.object_id,
           ParseRequired(message.object_id, "object_id", address::Address::from_str));
  VELN_TRY(object.version, Required(message.version, "version"));
  VELN_TRY(object.object_type,
           ParseRequired(message.object_type, "object_type", ObjectTypeFromText));
  VELN_TRY(object.owner, ConvertRequired(message.owner, "owner", Owner::try_from));
  VELN_TRY(object.previous_transaction,
           ParseRequired(message.previous_transaction, "previous_transaction",
                         digest::Digest::from_str));
  VELN_TRY(object.contents, Required(message.contents, "contents"));
  return object;
}

}  // namespace veln::rpc::types::object
