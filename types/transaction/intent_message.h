// The intent message: the intent followed by the signed value, the transaction data. Its BCS bytes
// are what a transaction signature signs (Signature::new_secure).
#pragma once

#include <string_view>
#include <tuple>

#include "types/intent/intent.h"
#include "types/record/declare.h"
#include "types/transaction/transaction_data.h"

namespace veln::types {

struct IntentMessage {
  static constexpr std::string_view kName = "IntentMessage";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("intent", &IntentMessage::intent), Field("value", &IntentMessage::value)};
  }
  Intent intent;
  TransactionData value;
  friend bool operator==(const IntentMessage&, const IntentMessage&) = default;
};

}  // namespace veln::types
