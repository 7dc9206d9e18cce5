/*
 * Maps the kind number of an execution error message to a typed ExecutionError.
 * ExecutionError::try_from switches on the number and builds one of three shapes: a kind without
 * data, a kind holding an object ID through WithObjectId, or a kind holding text through WithText
 * and KindText. The ID and the detail text share the oneof error_details, so a message carries at
 * most one of them, while the description is a separate field. Unlisted numbers become Other, so
 * the conversion fails just when a needed object ID is absent or does not parse.
 */
#include <string_view>

#include "rpc/types/execution_status.h"
#include "rpc/types/required.h"

namespace veln::rpc::types::execution_status {
namespace {

using Message = proto::veln::ExecutionError;
using utils::TryFromProtoError;

// Where the text of a kind that holds one comes from.
enum class TextSource {
  kDetailThenDescription,  // other_detail, else description, else the kind's default
  kDetailOnly,             // other_detail, else the default
  kDescriptionOnly,        // description, else the default
};

// Tries the sources that the mode allows, detail before description, and falls back last. A source
// that is present but empty still wins, so the result can be an empty text.
std::string KindText(const Message& message, TextSource source, std::string_view fallback) {
  // Both tests exclude the opposite mode, which lets kDetailThenDescription pass through each of
  // them.
  if (source != TextSource::kDescriptionOnly) {
    // The pointer is null when the oneof is unset or holds another member such as the object ID;
    // the search then moves on to the description.
    if (const auto* detail = std::get_if<Message::kOtherDetail>(&message.error_details)) {
      return *detail;
    }
  }
  if (source != TextSource::kDetailOnly && message.description) return *message.description;
  return std::string(fallback);
}

// Names the field when its text does not parse. A missing ID uses the caller's longer name
// instead, such as "object_id for ObjectNotFound".
constexpr std::string_view kObjectIdField =
    proto::kOneofMemberName<&Message::error_details, Message::kObjectId>;

// A kind holding the object ID of the oneof; `missing_name` names the field when it is absent.
template <class Kind>
Result<ExecutionError, TryFromProtoError> WithObjectId(const Message& message,
                                                       std::string_view missing_name) {
  // A oneof that holds other_detail gives null here too, so a message with detail text in place of
  // an ID is reported as missing the ID.
  const auto* text = std::get_if<Message::kObjectId>(&message.error_details);
  if (text == nullptr) return Err(TryFromProtoError::missing(missing_name));
  VELN_TRY(address::Address id, ParseField(*text, kObjectIdField, address::Address::from_str));
  // Kind must accept a single address in braces. In an aggregate with further members, those get
  // their default initializers or zero values.
  return ExecutionError(Kind{id});
}

// Returns a plain ExecutionError because text lookup cannot fail; the return statements in
// try_from wrap it into a successful Result.
template <class Kind>
ExecutionError WithText(const Message& message, TextSource source, std::string_view fallback) {
  return ExecutionError(Kind{KindText(message, source, fallback)});
}

}  // namespace

// The node's kind numbers. The message carries no numbers, object pairs or scores, so the kinds
// that hold them get zeros. Numbers 46 to 51 and 53 are retired kinds reported as Other.
Result<ExecutionError, TryFromProtoError> ExecutionError::try_from(const Message& message) {
  using enum TextSource;
  // An absent kind is treated as 0 and so reaches the default case as Other, not as an error.
  switch (message.kind.value_or(0)) {
    case 1: return ExecutionError(kind::InsufficientGas{});
    // Kinds 2, 3 and 4 are the ones that can make the conversion fail; their ID has no fallback.
    case 2: return WithObjectId<kind::InvalidOwnership>(message, "object_id for InvalidOwnership");
    case 3: return WithObjectId<kind::ObjectNotFound>(message, "object_id for ObjectNotFound");
    case 4:
      return WithObjectId<kind::InvalidObjectType>(message, "object_id for InvalidObjectType");
    case 5: return ExecutionError(kind::InvalidTransactionType{});
    case 6:
      return WithText<kind::InvalidArguments>(message, kDetailThenDescription, "Invalid arguments");
    case 7: return ExecutionError(kind::DuplicateValidator{});
    case 8: return ExecutionError(kind::NotAValidator{});
    case 9: return ExecutionError(kind::ValidatorAlreadyRemoved{});
    case 10: return ExecutionError(kind::AdvancedToWrongEpoch{});
    case 11: return ExecutionError(kind::ModelNotFound{});
    case 12: return ExecutionError(kind::NotModelOwner{});
    case 13: return ExecutionError(kind::ModelNotActive{});
    case 14: return ExecutionError(kind::InsufficientCoinBalance{});
    case 15: return ExecutionError(kind::CoinBalanceOverflow{});
    case 16: return ExecutionError(kind::ValidatorNotFound{});
    case 18: return ExecutionError(kind::StakingPoolNotFound{});
    case 19: return ExecutionError(kind::CannotReportOneself{});
    case 20: return ExecutionError(kind::ReportRecordNotFound{});
    case 21: return ExecutionError(kind::InputObjectDeleted{});
    case 22: return ExecutionError(kind::CertificateDenied{});
    case 23: return ExecutionError(kind::ExecutionCancelledDueToSharedObjectCongestion{});
    // Kind 24 shares the type Other with the retired and unknown numbers, so the type alone does
    // not tell them apart.
    case 24: return WithText<kind::Other>(message, kDetailThenDescription, "Other error");
    case 25: return ExecutionError(kind::ModelNotPending{});
    case 26: return ExecutionError(kind::ModelAlreadyInactive{});
    case 27: return ExecutionError(kind::ModelRevealEpochMismatch{});
    case 28: return ExecutionError(kind::ModelEmbeddingCommitmentMismatch{});
    case 29: return ExecutionError(kind::ModelNoPendingUpdate{});
    case 30: return ExecutionError(kind::ModelArchitectureVersionMismatch{});
    case 31: return ExecutionError(kind::ModelCommissionRateTooHigh{});
    case 32: return ExecutionError(kind::ModelMinStakeNotMet{});
    case 33: return ExecutionError(kind::NoActiveModels{});
    case 34: return ExecutionError(kind::TargetNotFound{});
    case 35: return ExecutionError(kind::TargetNotOpen{});
    case 36: return ExecutionError(kind::TargetExpired{});
    case 37: return ExecutionError(kind::TargetNotFilled{});
    case 38: return ExecutionError(kind::AuditWindowOpen{});
    case 39: return ExecutionError(kind::TargetAlreadyClaimed{});
    case 40: return ExecutionError(kind::ModelNotInTarget{});
    case 41: return ExecutionError(kind::EmbeddingDimensionMismatch{});
    case 42: return ExecutionError(kind::DistanceExceedsThreshold{});
    case 43: return ExecutionError(kind::InsufficientBond{});
    case 44: return ExecutionError(kind::InsufficientEmissionBalance{});
    case 45: return ExecutionError(kind::AuditWindowClosed{});
    // Listed singly because 52, in the middle, is a live kind. Detail text is ignored here: kind
    // 46 with just other_detail set gives "Legacy challenge error".
    case 46: case 47: case 48: case 49: case 50: case 51: case 53:
      return WithText<kind::Other>(message, kDescriptionOnly, "Legacy challenge error");
    case 52: return ExecutionError(kind::DataExceedsMaxSize{});
    case 54:
      // The reverse of the retired kinds: a description is ignored, so kind 54 with just a
      // description holds "unknown".
      return WithText<kind::DuplicateValidatorMetadata>(message, kDetailOnly, "unknown");
    case 55: return ExecutionError(kind::MissingProofOfPossession{});
    case 56: return WithText<kind::InvalidProofOfPossession>(message, kDetailOnly, "unknown");
    case 57: return ExecutionError(kind::ModelDecryptionKeyCommitmentMismatch{});
    default:  // absent, 0, 17, negative and 58 on
      // The number itself is not kept: kind 60 with the description "x" becomes Other holding "x",
      // and with no text at all it holds "Unknown error". A new kind needs its own case above, or
      // it ends up here without any error.
      return WithText<kind::Other>(message, kDetailThenDescription, "Unknown error");
  }
}

}  // namespace veln::rpc::types::execution_status
