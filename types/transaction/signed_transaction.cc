/*
 * Builds a signed transaction from the inside out: the intent message, its signatures in input
 * order, the one-element list, then the envelope.
 */
#include "types/transaction/signed_transaction.h"

namespace veln::types {

SignedTransaction SignedTransactionFromData(TransactionData data,
                                            const std::vector<Signature>& signatures) {
  SenderSignedTransaction transaction{IntentMessage{Intent::veln_transaction(), std::move(data)}, {}};
  // The count is known, so one allocation suffices.
  transaction.tx_signatures.reserve(signatures.size());
  for (const Signature& signature : signatures) transaction.tx_signatures.emplace_back(signature);
  return SignedTransaction{SenderSignedData{SizeOneVec(std::move(transaction))}, EmptySignInfo{}};
}

}  // namespace veln::types
