/*
 * Converts a balance change by parsing its address and then its amount. The first failure is
 * returned at once, so a message with both fields bad is reported for its address alone.
 */
#include "rpc/types/required.h"
#include "rpc/utils/into_domain/executed_transaction.h"
#include "rpc/utils/into_domain/signed_decimal.h"

namespace veln::rpc::utils {

Result<veln::types::BalanceChange, TryFromProtoError> try_from(
    const proto::veln::BalanceChange& message) {
  using Message = proto::veln::BalanceChange;
  VELN_TRY(veln::types::VelnAddress address,
           types::ParseRequired<&Message::address>(message, veln::types::VelnAddress::from_str));
  VELN_TRY(__int128 amount, types::ParseRequired<&Message::amount>(message, ParseSignedDecimal128));
  return veln::types::BalanceChange{address, amount};
}

}  // namespace veln::rpc::utils
