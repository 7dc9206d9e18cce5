/*
 * Turns one changed-object message into the typed ChangedObject, and reports failures as
 * TryFromProtoError values that name a field. ChangedObject::try_from parses the object ID, then
 * hands the whole message to three readers, which switch on a state or operation number and pick
 * the matching variant or enum value. A step runs after the previous one has succeeded, so a
 * message with several bad fields reports the earliest in that order.
 */
#include "rpc/types/effects.h"
#include "rpc/types/required.h"

namespace veln::rpc::types::effects {
namespace {

using proto::kFieldName;
using Message = proto::veln::ChangedObject;
using utils::TryFromProtoError;

// Unscoped enums, so their values serve directly as case labels for the message's integers. None
// of the three uses 0, which leaves it free to stand for an absent field.
enum InputObjectState : std::int32_t { kInputNotExist = 1, kInputExist = 2 };
enum OutputObjectState : std::int32_t { kOutputNotExist = 1, kObjectWrite = 2 };
enum IdOperationNumber : std::int32_t { kIdNone = 1, kIdCreated = 2, kIdDeleted = 3 };

// A missing state field is reported under its short name ("version", "digest", "owner") while an
// unparsable one carries its prefix ("input_digest").
Result<InputState, TryFromProtoError> ReadInputState(const Message& message) {
  // An absent number becomes 0 and lands in default, so it is reported as invalid, not as missing.
  switch (message.input_state.value_or(0)) {
    // Version, digest and owner are not looked at here, even if the message sets them.
    case kInputNotExist:
      return InputState(InputNotExist{});
    case kInputExist: {
      InputExist exist;
      VELN_TRY(exist.version, Required(message.input_version, "version"));
      // Presence is tested apart from parsing because the two failures carry different names.
      if (!message.input_digest) return Err(TryFromProtoError::missing("digest"));
      VELN_TRY(exist.digest, ParseField(*message.input_digest, kFieldName<&Message::input_digest>,
                                        digest::Digest::from_str));
      VELN_TRY(exist.owner, ConvertRequired(message.input_owner, "owner", object::Owner::try_from));
      return InputState(std::move(exist));
    }
    default:
      return Err(TryFromProtoError::invalid(kFieldName<&Message::input_state>,
                                            "unknown InputObjectState"));
  }
}

Result<OutputState, TryFromProtoError> ReadOutputState(const Message& message) {
  switch (message.output_state.value_or(0)) {
    case kOutputNotExist:
      return OutputState(OutputNotExist{});
    case kObjectWrite: {
      ObjectWrite write;
      // No version is read for a written object, so the digest is the first thing that can be
      // missing.
      if (!message.output_digest) return Err(TryFromProtoError::missing("digest"));
      VELN_TRY(write.digest, ParseField(*message.output_digest, kFieldName<&Message::output_digest>,
                                        digest::Digest::from_str));
      VELN_TRY(write.owner,
               ConvertRequired(message.output_owner, "owner", object::Owner::try_from));
      return OutputState(std::move(write));
    }
    default:
      return Err(TryFromProtoError::invalid(kFieldName<&Message::output_state>,
                                            "unknown OutputObjectState"));
  }
}

Result<IdOperation, TryFromProtoError> ReadIdOperation(const Message& message) {
  // Mapped case by case because the numberings differ: message value 2 is kCreated, while a plain
  // cast of 2 would give IdOperation::kDeleted.
  switch (message.id_operation.value_or(0)) {
    case kIdNone:
      return IdOperation::kNone;
    case kIdCreated:
      return IdOperation::kCreated;
    case kIdDeleted:
      return IdOperation::kDeleted;
    default:
      return Err(
          TryFromProtoError::invalid(kFieldName<&Message::id_operation>, "unknown IdOperation"));
  }
}

}  // namespace

Result<ChangedObject, TryFromProtoError> ChangedObject::try_from(const Message& message) {
  ChangedObject changed;
  VELN_TRY(changed.object_id,
           ParseRequired<&Message::object_id>(message, address::Address::from_str));
  VELN_TRY(changed.input_state, ReadInputState(message));
  VELN_TRY(changed.output_state, ReadOutputState(message));
  VELN_TRY(changed.id_operation, ReadIdOperation(message));
  return changed;
}

}  // namespace veln::rpc::types::effects
