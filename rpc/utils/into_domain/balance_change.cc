#include "rpc/utils/into_domain/executed_transaction.h"

#include "rpc/utils/into_domain/signed_decimal.h"

namespace veln::rpc::utils {

Result<veln::types::BalanceChange, TryFromProtoError> try_from(
    const proto::veln::BalanceChange& message) {
  if (!message.address) return Err(TryFromProtoError::missing("address"));
  auto address = veln::types::VelnAddress::from_str(*message.address);
  if (!address.ok()) return Err(TryFromProtoError::invalid("address", address.error()));
  if (!message.amount) return Err(TryFromProtoError::missing("amount"));
  auto amount = ParseSignedDecimal128(*message.amount);
  if (!amount.ok()) return Err(TryFromProtoError::invalid("amount", amount.error()));
  return veln::types::BalanceChange{*address, *amount};
}

}  // namespace veln::rpc::utils
