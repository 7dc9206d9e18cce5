// TransactionFee: the four fee amounts of a transaction (or of an epoch so far) in shannons, each
// required in the node's message.
#pragma once

#include <cstdint>

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types::fee {

struct TransactionFee {
  std::uint64_t base_fee = 0;
  std::uint64_t operation_fee = 0;
  std::uint64_t value_fee = 0;
  std::uint64_t total_fee = 0;

  // The first absent amount, in field order, is missing under its own name.
  static Result<TransactionFee, utils::TryFromProtoError> try_from(
      const proto::veln::TransactionFee& message);

  friend bool operator==(const TransactionFee&, const TransactionFee&) = default;
};

}  // namespace veln::rpc::types::fee
