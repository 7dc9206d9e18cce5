// The value types of a certified checkpoint into domain records: the summary with its end-of-epoch
// data, the next epoch's committee and the validators' aggregated signature.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "common/result.h"
#include "rpc/types/checkpoint.h"
#include "rpc/types/validator.h"
#include "rpc/utils/errors/conversion_error.h"
#include "types/checkpoints/certified_checkpoint.h"
#include "types/checkpoints/checkpoint_summary.h"
#include "types/committee/committee.h"

namespace veln::rpc::utils {

// Why a validator committee from the node could not become a domain committee: a member whose
// authority key, network address or Ed25519 keys do not parse (a ConversionError), or voting
// rights that the committee's own rules refuse (no member, all weights zero, or a total other than
// 10000).
class CommitteeConversionError {
 public:
  CommitteeConversionError(ConversionError error) : error_(std::move(error)) {}  // NOLINT
  CommitteeConversionError(veln::types::CommitteeError error)
      : error_(std::move(error)) {}  // NOLINT

  // The member's error, or null when the voting rights were refused.
  const ConversionError* member_error() const { return std::get_if<ConversionError>(&error_); }

  // The ConversionError's display text, or the committee rule's text.
  std::string message() const;

 private:
  std::variant<ConversionError, veln::types::CommitteeError> error_;
};

// The next epoch's validator committee, from its checked form to the domain committee: each
// member's BLS12-381 authority key, consensus address and Ed25519 keys parsed, then the voting
// rights checked by the committee's own rules.
//
// Members are taken in order and the first field that fails to parse ends the conversion, so a
// member with several bad fields is reported by the first of authority key, address, protocol key
// and network key. Members with the same authority key collapse into the last of them, and the
// voting rules apply to the merged rights.
Result<veln::types::Committee, CommitteeConversionError> try_from(
    rpc::types::checkpoint::ValidatorCommittee committee);

// A checked checkpoint summary to the domain summary. Everything carries over unchanged except
// the next epoch's committee, which must pass the committee conversion; its failure is the only
// way this conversion fails, and its text is passed on as the SdkTypeConversionError's text.
Result<veln::types::CheckpointSummary, SdkTypeConversionError> try_from(
    rpc::types::checkpoint::CheckpointSummary summary);
Result<veln::types::EndOfEpochData, SdkTypeConversionError> try_from(
    rpc::types::checkpoint::EndOfEpochData data);

// The validators' aggregated signature on a checkpoint, from its checked form to the domain
// signature info. The 48 bytes must be a BLS12-381 signature point; the signature is not verified.
//
// Bytes the signature library refuses fail with its text ("Invalid value was given to the
// function").
Result<veln::types::AuthorityQuorumSignInfo, SdkTypeConversionError> try_from(
    rpc::types::crypto::validator::ValidatorAggregatedSignature signature);

}  // namespace veln::rpc::utils
