/*
 * Checks the message form of the validators' aggregated signature and copies it into fixed-size
 * storage and a bitmap. The epoch is examined before the signature, so a message lacking both
 * reports the epoch. Signer indexes are not compared with a committee here.
 */
#include "rpc/types/validator.h"

#include <algorithm>

#include "rpc/types/required.h"

namespace veln::rpc::types::crypto::validator {

using utils::ErrorCause;
using utils::TryFromProtoError;

namespace {

using Message = proto::veln::ValidatorAggregatedSignature;
constexpr std::string_view kSignatureField = proto::kFieldName<&Message::signature>;

}  // namespace

Result<ValidatorAggregatedSignature, TryFromProtoError> ValidatorAggregatedSignature::try_from(
    const Message& message) {
  ValidatorAggregatedSignature signature;
  VELN_TRY(signature.epoch, Required<&Message::epoch>(message));
  if (!message.signature) return Err(TryFromProtoError::missing(kSignatureField));
  // This equality is what bounds the copy below: the target array has 48 bytes, so 47 or 49 are
  // refused before anything is written.
  if (message.signature->size() != signature.signature.size()) {
    // The standard slice-to-array conversion error.
    return Err(TryFromProtoError::invalid(
        kSignatureField, ErrorCause("could not convert slice to array", "TryFromSliceError(())")));
  }
  std::copy(message.signature->begin(), message.signature->end(), signature.signature.begin());
  // The bitmap is a set, so the indexes 3, 1, 3 end up as 1 and 3, and an empty list leaves it
  // empty.
  signature.bitmap.addMany(message.bitmap.size(), message.bitmap.data());
  return signature;
}

}  // namespace veln::rpc::types::crypto::validator
