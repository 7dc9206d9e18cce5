// TransactionFee: the fees charged for one transaction (or, in a checkpoint summary, summed over an
// epoch so far), four amounts in shannons. The node reports them; no relation between them is
// assumed, so total_fee is carried as given rather than recomputed.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "types/record/declare.h"

namespace veln::types {

struct TransactionFee {
  static constexpr std::string_view kName = "TransactionFee";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("base_fee", &TransactionFee::base_fee),
                      Field("operation_fee", &TransactionFee::operation_fee),
                      Field("value_fee", &TransactionFee::value_fee),
                      Field("total_fee", &TransactionFee::total_fee)};
  }

  std::uint64_t base_fee = 0;
  std::uint64_t operation_fee = 0;
  std::uint64_t value_fee = 0;
  std::uint64_t total_fee = 0;

  friend bool operator==(const TransactionFee&, const TransactionFee&) = default;
};

}  // namespace veln::types
