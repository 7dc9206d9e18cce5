/*
 * Binds the generic BCS decoder to the two transaction types, returning its value or error
 * unchanged; neither function keeps state.
 */
#include "types/transaction/decode.h"

#include "types/bcs/decode.h"

namespace veln::types {

Result<TransactionData, bcs::Error> decode_transaction_data(std::span<const std::uint8_t> bytes) {
  return bcs::Decode<TransactionData>(bytes);
}

Result<SignedTransaction, bcs::Error> decode_signed_transaction(
    std::span<const std::uint8_t> bytes) {
  return bcs::Decode<SignedTransaction>(bytes);
}

}  // namespace veln::types
