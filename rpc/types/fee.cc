/*
 * Copies the four amounts out of the node's message and stops at the first absent one; the total
 * is taken as sent, not summed from the other three.
 */
#include "rpc/types/fee.h"

#include "rpc/types/required.h"

namespace veln::rpc::types::fee {
namespace {

using Message = proto::veln::TransactionFee;

}  // namespace

Result<TransactionFee, utils::TryFromProtoError> TransactionFee::try_from(const Message& message) {
  VELN_TRY(std::uint64_t base_fee, Required<&Message::base_fee>(message));
  VELN_TRY(std::uint64_t operation_fee, Required<&Message::operation_fee>(message));
  VELN_TRY(std::uint64_t value_fee, Required<&Message::value_fee>(message));
  VELN_TRY(std::uint64_t total_fee, Required<&Message::total_fee>(message));
  // The values are matched to fields by position, and all four have the same type, so a swapped
  // pair would still compile.
  return TransactionFee{base_fee, operation_fee, value_fee, total_fee};
}

}  // namespace veln::rpc::types::fee
