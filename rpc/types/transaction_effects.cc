/*
 * Builds the checked effects of a transaction from the node's message. Single fields go through
 * the shared required-field helpers, and repeated ones through ConvertEach, which applies one
 * converter per element. The fields are handled in a fixed sequence and the first failure ends the
 * conversion, so a message with several bad fields reports just the earliest in that sequence.
 */
#include "rpc/types/effects.h"
#include "rpc/types/required.h"

namespace veln::rpc::types::effects {
namespace {

using utils::TryFromProtoError;
using Message = proto::veln::TransactionEffects;

// Converts every element in order; the first failure is returned.
template <class Out, class In, class Convert>
Result<std::vector<Out>, TryFromProtoError> ConvertEach(const std::vector<In>& messages,
                                                        Convert convert) {
  // An empty list gives an empty vector and no error, so repeated fields are never reported as
  // missing.
  std::vector<Out> out;
  out.reserve(messages.size());
  for (const In& message : messages) {
    VELN_TRY(Out value, convert(message));
    out.push_back(std::move(value));
  }
  return out;
}

// Dependencies are plain texts, so the bare digest parser would not name the field. This wrapper
// adds the name "dependencies" to a failure, though not the position of the element that failed.
Result<digest::Digest, TryFromProtoError> ParseDependency(const std::string& text) {
  return ParseField(text, proto::kFieldName<&Message::dependencies>, digest::Digest::from_str);
}

}  // namespace

Result<TransactionEffects, TryFromProtoError> TransactionEffects::try_from(const Message& message) {
  TransactionEffects effects;
  // An absent status is reported as "status", but one that lacks its success flag as "success",
  // since nested errors are passed on unchanged.
  VELN_TRY(effects.status,
           ConvertRequired<&Message::status>(message, execution_status::ExecutionStatus::try_from));
  VELN_TRY(effects.epoch, Required<&Message::epoch>(message));
  VELN_TRY(effects.fee, ConvertRequired<&Message::fee>(message, fee::TransactionFee::try_from));
  VELN_TRY(effects.transaction_digest,
           ParseRequired<&Message::transaction_digest>(message, digest::Digest::from_str));
  VELN_TRY(effects.dependencies,
           ConvertEach<digest::Digest>(message.dependencies, ParseDependency));
  // Copied without Required, so nothing here rejects a message because of this field.
  effects.gas_object_index = message.gas_object_index;
  VELN_TRY(effects.lamport_version, Required<&Message::lamport_version>(message));
  VELN_TRY(effects.changed_objects,
           ConvertEach<ChangedObject>(message.changed_objects, ChangedObject::try_from));
  VELN_TRY(effects.unchanged_shared_objects,
           ConvertEach<UnchangedSharedObject>(message.unchanged_shared_objects,
                                              UnchangedSharedObject::try_from));
  return effects;
}

}  // namespace veln::rpc::types::effects
