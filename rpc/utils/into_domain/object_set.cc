/*
 * Rebuilds domain objects from node messages in two stages: a message is first checked by the RPC
 * value type, then its parts are mapped to domain types. Failures can arise only in the first
 * stage. The set conversion runs the single-object conversion on each entry and stops at the first
 * failure.
 */
#include "rpc/utils/into_domain/executed_transaction.h"

#include "rpc/types/object.h"
#include "rpc/utils/into_domain/effects.h"
#include "rpc/utils/into_domain/ids.h"

namespace veln::rpc::utils {
namespace {

namespace object = types::object;

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a type is added. The system state case leaves the switch and uses the final return.
veln::types::ObjectType ToObjectType(object::ObjectType type) {
  switch (type) {
    case object::ObjectType::kCoin:
      return veln::types::CoinType{};
    case object::ObjectType::kStakedVeln:
      return veln::types::StakedVelnType{};
    case object::ObjectType::kTarget:
      return veln::types::TargetType{};
    case object::ObjectType::kSystemState:
      break;
  }
  return veln::types::SystemStateType{};
}

// Expects a value that has already been checked, and so returns an object directly, with no error
// path.
veln::types::Object ObjectFromValue(const object::Object& value) {
  auto data = veln::types::ObjectData::new_with_id(
      from<veln::types::ObjectID>(value.object_id), ToObjectType(value.object_type),
      veln::types::Version{value.version}, value.contents);
  return veln::types::Object::create(
      std::move(data), from(value.owner),
      from<veln::types::TransactionDigest>(value.previous_transaction));
}

}  // namespace

Result<veln::types::Object, TryFromProtoError> try_from(const proto::veln::Object& message) {
  auto value = object::Object::try_from(message);
  // The value type's error becomes the cause under the field name "object".
  if (!value.ok()) return Err(TryFromProtoError::invalid("object", value.error()));
  return ObjectFromValue(*value);
}

Result<veln::types::ObjectSet, TryFromProtoError> try_from(
    const proto::veln::ObjectSet& message) {
  veln::types::ObjectSet set;
  for (const proto::veln::Object& object_message : message.objects) {
    VELN_TRY(veln::types::Object object, try_from(object_message));
    // Insertion follows message order, which is what lets the later of two equal entries win.
    set.insert(std::move(object));
  }
  return set;
}

}  // namespace veln::rpc::utils
