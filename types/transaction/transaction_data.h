// TransactionData: a transaction as it is signed and submitted: its kind, its sender and the coins
// that pay for its gas. A versioned enumeration with the single version V1 (tag 0). Its BCS bytes
// are the only layout the library uses for a transaction: the signing message and the signed
// transaction embed them, and the transaction digest is computed over them.
#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "types/base/address.h"
#include "types/digests/digest.h"
#include "types/object/object.h"
#include "types/record/declare.h"
#include "types/transaction/transaction_kind.h"

namespace veln::types {

struct TransactionDataV1 {
  static constexpr std::string_view kName = "TransactionDataV1";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("kind", &TransactionDataV1::kind),
                      Field("sender", &TransactionDataV1::sender),
                      Field("gas_payment", &TransactionDataV1::gas_payment)};
  }
  TransactionKind kind;
  VelnAddress sender;
  std::vector<ObjectRef> gas_payment;
  friend bool operator==(const TransactionDataV1&, const TransactionDataV1&) = default;
};

struct TransactionData
    : record::Enum<"TransactionData", record::NewtypeKind<"V1", TransactionDataV1>> {
  using Enum::Enum;

  // Always version V1.
  static TransactionData create(TransactionKind kind, const VelnAddress& sender,
                                std::vector<ObjectRef> gas_payment);

  const TransactionDataV1& v1() const { return std::get<0>(value).value; }
  // Blake2b-256 over "TransactionData::" and the BCS bytes, written straight into the hash state.
  TransactionDigest digest() const;
  // A copy of the gas payment references, in order.
  std::vector<ObjectRef> gas() const { return v1().gas_payment; }
};

}  // namespace veln::types
