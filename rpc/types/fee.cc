#include "rpc/types/fee.h"

#include "rpc/types/required.h"

namespace veln::rpc::types::fee {

Result<TransactionFee, utils::TryFromProtoError> TransactionFee::try_from(
    const proto::veln::TransactionFee& message) {
  VELN_TRY(std::uint64_t base_fee, Required(message.base_fee, "base_fee"));
  VELN_TRY(std::uint64_t operation_fee, Required(message.operation_fee, "operation_fee"));
  VELN_TRY(std::uint64_t value_fee, Required(message.value_fee, "value_fee"));
  VELN_TRY(std::uint64_t total_fee, Required(message.total_fee, "total_fee"));
  return TransactionFee{base_fee, operation_fee, value_fee, total_fee};
}

}  // namespace veln::rpc::types::fee
