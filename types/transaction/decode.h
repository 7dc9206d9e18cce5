// The decoders of caller-supplied transaction bytes: the bytes of a TransactionData (to sign or
// simulate) and of a signed transaction (to execute). Each reads the whole input under the BCS
// rules with a container-depth budget of 500, applies every check of the records it meets, stops
// at the first failure and refuses trailing bytes ("remaining input"). Neither verifies signatures
// nor computes digests; both are pure functions of their input.
#pragma once

#include <cstdint>
#include <span>

#include "common/result.h"
#include "types/bcs/error.h"
#include "types/transaction/signed_transaction.h"
#include "types/transaction/transaction_data.h"

namespace veln::types {

Result<TransactionData, bcs::Error> decode_transaction_data(std::span<const std::uint8_t> bytes);
Result<SignedTransaction, bcs::Error> decode_signed_transaction(std::span<const std::uint8_t> bytes);

}  // namespace veln::types
