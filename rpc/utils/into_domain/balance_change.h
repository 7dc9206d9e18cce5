// The domain balance change of a BalanceChange message: the address as an account address literal
// and the amount as a signed 128-bit decimal text, both required.
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/effects/balance_change.h"

namespace veln::rpc::utils {

Result<veln::types::BalanceChange, TryFromProtoError> try_from(
    const proto::veln::BalanceChange& message);

}  // namespace veln::rpc::utils
