// StakingPool: the stake delegated to one validator or model, with the exchange rate between
// pool tokens and VELN recorded per epoch. Amounts are in shannons.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>

#include "types/object/object_id.h"
#include "types/record/declare.h"

namespace veln::types {

// Keeps the rate as its two amounts and not as a quotient, so nothing is rounded: 3 and 2 stay
// exact where an integer division would give 1. Both default to 0, so check the divisor before
// dividing.
struct PoolTokenExchangeRate {
  static constexpr std::string_view kName = "PoolTokenExchangeRate";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("veln_amount", &PoolTokenExchangeRate::veln_amount),
                      Field("pool_token_amount", &PoolTokenExchangeRate::pool_token_amount)};
  }
  std::uint64_t veln_amount = 0;
  std::uint64_t pool_token_amount = 0;
  friend bool operator==(const PoolTokenExchangeRate&, const PoolTokenExchangeRate&) = default;
};

// Carries balances and pending amounts as separate numbers. No code here moves one into the other
// or derives a total from them.
struct StakingPool {
  static constexpr std::string_view kName = "StakingPool";
  static constexpr auto kFields() {
    using record::Field;
    using P = StakingPool;
    // Same order as the members below; a new member needs an entry here too, or it is compared but
    // not listed.
    return std::tuple{Field("id", &P::id),
                      Field("activation_epoch", &P::activation_epoch),
                      Field("deactivation_epoch", &P::deactivation_epoch),
                      Field("veln_balance", &P::veln_balance),
                      Field("rewards_pool", &P::rewards_pool),
                      Field("pool_token_balance", &P::pool_token_balance),
                      Field("exchange_rates", &P::exchange_rates),
                      Field("pending_stake", &P::pending_stake),
                      Field("pending_total_veln_withdraw", &P::pending_total_veln_withdraw),
                      Field("pending_pool_token_withdraw", &P::pending_pool_token_withdraw)};
  }

  ObjectID id;
  // Optional because epoch 0 is a valid number: an empty value and 0 are different states and
  // compare unequal.
  std::optional<std::uint64_t> activation_epoch;
  std::optional<std::uint64_t> deactivation_epoch;
  std::uint64_t veln_balance = 0;
  std::uint64_t rewards_pool = 0;
  std::uint64_t pool_token_balance = 0;
  // Keyed by epoch.
  std::map<std::uint64_t, PoolTokenExchangeRate> exchange_rates;
  std::uint64_t pending_stake = 0;
  std::uint64_t pending_total_veln_withdraw = 0;
  std::uint64_t pending_pool_token_withdraw = 0;

  // Includes the whole exchange_rates map, so the cost grows with the number of epochs recorded.
  friend bool operator==(const StakingPool&, const StakingPool&) = default;
};

}  // namespace veln::types
