/*
 * Turns the node's object and owner messages into checked value types. Object::try_from works
 * through the fields one after another and leaves at the first failure, so a half-filled Object
 * never reaches the caller. It hands the nested owner to Owner::try_from, whose errors pass
 * through unchanged: an owner with an unknown kind is reported as the field "kind", and only an
 * absent owner as "owner".
 */
#include "rpc/types/object.h"

#include "rpc/types/required.h"

namespace veln::rpc::types::object {
namespace {

using proto::kFieldName;
using OwnerMessage = proto::veln::Owner;
using ObjectMessage = proto::veln::Object;

// The numbers the message uses for its kinds. Zero is not among them, which lets it mean an absent
// kind below.
enum OwnerKind : std::int32_t { kAddressOwner = 1, kSharedOwner = 2, kImmutableOwner = 3 };

}  // namespace

Result<Owner, utils::TryFromProtoError> Owner::try_from(const OwnerMessage& message) {
  // An absent kind and an explicit 0 both end in the default case and are reported as invalid, not
  // as missing.
  switch (message.kind.value_or(0)) {
    case kAddressOwner: {
      // An absent address reads as the empty text and so fails as invalid, not as missing.
      VELN_TRY(address::Address owner_address,
               ParseField(message.address.value_or(""), kFieldName<&OwnerMessage::address>,
                          address::Address::from_str));
      return Owner{owner_address};
    }
    case kSharedOwner:
      return Owner{SharedOwner{message.version.value_or(0)}};
    case kImmutableOwner:
      return Owner{ImmutableOwner{}};
    default:
      return Err(
          utils::TryFromProtoError::invalid(kFieldName<&OwnerMessage::kind>, "unknown OwnerKind"));
  }
}

Result<Object, utils::TryFromProtoError> Object::try_from(const ObjectMessage& message) {
  Object object;
  VELN_TRY(object.object_id,
           ParseRequired<&ObjectMessage::object_id>(message, address::Address::from_str));
  VELN_TRY(object.version, Required<&ObjectMessage::version>(message));
  // The match is exact, so "coin" makes this field invalid with the description "Unknown object
  // type: coin".
  VELN_TRY(object.object_type,
           ParseRequired<&ObjectMessage::object_type>(message, ObjectTypeFromText));
  VELN_TRY(object.owner, ConvertRequired<&ObjectMessage::owner>(message, Owner::try_from));
  VELN_TRY(object.previous_transaction,
           ParseRequired<&ObjectMessage::previous_transaction>(message, digest::Digest::from_str));
  VELN_TRY(object.contents, Required<&ObjectMessage::contents>(message));
  return object;
}

}  // namespace veln::rpc::types::object
