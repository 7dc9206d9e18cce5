// BalanceChange: how one address's balance moved in an executed transaction, in shannons: a signed
// 128-bit amount, negative for a decrease. The node reports these beside the effects; the client
// carries them as given.
#pragma once

#include <string_view>
#include <tuple>

#include "types/base/address.h"
#include "types/record/declare.h"

namespace veln::types {

struct BalanceChange {
  static constexpr std::string_view kName = "BalanceChange";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("address", &BalanceChange::address),
                      Field("amount", &BalanceChange::amount)};
  }

  VelnAddress address;
  __int128 amount = 0;

  friend bool operator==(const BalanceChange&, const BalanceChange&) = default;
};

}  // namespace veln::types
