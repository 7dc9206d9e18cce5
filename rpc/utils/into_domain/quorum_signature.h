// The validators' aggregated signature on a checkpoint, from its checked form to the domain
// signature info. The 48 bytes must be a BLS12-381 signature point; the signature is not verified.
#pragma once

#include "common/result.h"
#include "rpc/types/validator.h"
#include "rpc/utils/errors/conversion_error.h"
#include "types/checkpoints/certified_checkpoint.h"

namespace veln::rpc::utils {

// Bytes the signature library refuses fail with its text ("Invalid value was given to the
// function").
Result<veln::types::AuthorityQuorumSignInfo, SdkTypeConversionError> try_from(
    rpc::types::crypto::validator::ValidatorAggregatedSignature signature);

}  // namespace veln::rpc::utils
