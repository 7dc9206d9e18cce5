/*
 * An object is converted in one step, a checkpoint in parts: SummaryFrom and SignatureFrom each
 * check that their part is present, parse it into a value type and turn that into the domain type.
 * The certified summary is assembled only when both succeed, and errors are returned as values
 * throughout.
 */
#include "rpc/api/conversions.h"

#include <utility>

#include "rpc/types/checkpoint.h"
#include "rpc/types/validator.h"
#include "rpc/utils/into_domain/checkpoint.h"
#include "rpc/utils/into_domain/executed_transaction.h"

namespace veln::rpc::api::client {

using utils::TryFromProtoError;

Result<veln::types::Object, TryFromProtoError> object_try_from_proto(
    const proto::veln::Object& message) {
  return utils::try_from(message);
}

namespace {

// Both steps report the field "summary" and keep the underlying error as the cause, so the cause
// is what tells a malformed message from a value the domain type refuses.
Result<veln::types::CheckpointSummary, TryFromProtoError> SummaryFrom(
    const proto::veln::Checkpoint& message) {
  if (!message.summary) return Err(TryFromProtoError::missing("summary"));
  auto value = types::checkpoint::CheckpointSummary::try_from(*message.summary);
  if (!value.ok()) return Err(TryFromProtoError::invalid("summary", value.error()));
  auto summary = utils::try_from(std::move(value).value());
  if (!summary.ok()) return Err(TryFromProtoError::invalid("summary", summary.error()));
  return std::move(summary).value();
}

Result<veln::types::AuthorityQuorumSignInfo, TryFromProtoError> SignatureFrom(
    const proto::veln::Checkpoint& message) {
  if (!message.signature) return Err(TryFromProtoError::missing("signature"));
  // This step's error passes through unwrapped and so keeps the field it names itself; only the
  // domain step below is reported under "signature".
  VELN_TRY(auto value,
           types::crypto::validator::ValidatorAggregatedSignature::try_from(*message.signature));
  auto info = utils::try_from(std::move(value));
  if (!info.ok()) return Err(TryFromProtoError::invalid("signature", info.error()));
  return std::move(info).value();
}

}  // namespace

Result<veln::types::CertifiedCheckpointSummary, TryFromProtoError>
certified_checkpoint_summary_try_from_proto(const proto::veln::Checkpoint& message) {
  // The order decides which error is seen: a message lacking both parts reports "summary", and the
  // signature is not looked at.
  VELN_TRY(veln::types::CheckpointSummary summary, SummaryFrom(message));
  VELN_TRY(veln::types::AuthorityQuorumSignInfo signature, SignatureFrom(message));
  return veln::types::CertifiedCheckpointSummary{std::move(summary), std::move(signature)};
}

}  // namespace veln::rpc::api::client
