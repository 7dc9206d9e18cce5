// The signed transaction: the bytes the full node executes. An Envelope over SenderSignedData
// (exactly one SenderSignedTransaction: the intent message over the TransactionData and its
// signatures) with the empty authority part. BCS: 0x01, the intent, the TransactionData, the
// signature count and each signature's byte form as a byte string.
#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "types/crypto/signature.h"
#include "types/multisig/generic_signature.h"
#include "types/record/declare.h"
#include "types/transaction/envelope.h"
#include "types/transaction/intent_message.h"
#include "types/transaction/size_one_vec.h"
#include "types/transaction/transaction_data.h"

namespace veln::types {

struct SenderSignedTransaction {
  static constexpr std::string_view kName = "SenderSignedTransaction";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("intent_message", &SenderSignedTransaction::intent_message),
                      Field("tx_signatures", &SenderSignedTransaction::tx_signatures)};
  }
  IntentMessage intent_message;
  std::vector<GenericSignature> tx_signatures;
  friend bool operator==(const SenderSignedTransaction&, const SenderSignedTransaction&) = default;
};

struct SenderSignedData {
  static constexpr std::string_view kName = "SenderSignedData";
  static constexpr auto kShape = record::Shape::kTuple;
  static constexpr auto kFields() {
    return std::tuple{record::Field("0", &SenderSignedData::transactions)};
  }
  SizeOneVec<SenderSignedTransaction> transactions;

  const SenderSignedTransaction& transaction() const { return transactions.element(); }
  friend bool operator==(const SenderSignedData&, const SenderSignedData&) = default;
};

using SignedTransaction = Envelope<SenderSignedData, EmptySignInfo>;

// The signed transaction of `data` under the transaction intent 00 00 01, with each signature as
// a single signature, in the given order.
SignedTransaction SignedTransactionFromData(TransactionData data,
                                            const std::vector<Signature>& signatures);

}  // namespace veln::types
