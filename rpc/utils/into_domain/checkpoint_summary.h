// A checked checkpoint summary to the domain summary. Everything carries over unchanged except
// the next epoch's committee, which must pass the committee conversion; its failure is the only
// way this conversion fails, and its text is passed on as the SdkTypeConversionError's text.
#pragma once

#include "common/result.h"
#include "rpc/types/checkpoint.h"
#include "rpc/utils/errors/conversion_error.h"
#include "types/checkpoints/checkpoint_summary.h"

namespace veln::rpc::utils {

Result<veln::types::CheckpointSummary, SdkTypeConversionError> try_from(
    rpc::types::checkpoint::CheckpointSummary summary);
Result<veln::types::EndOfEpochData, SdkTypeConversionError> try_from(
    rpc::types::checkpoint::EndOfEpochData data);

}  // namespace veln::rpc::utils
