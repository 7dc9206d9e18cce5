// SystemParameters: the protocol parameters of the system state. Names ending in _bps are basis
// points (1/10000) and _ms milliseconds; amounts are in shannons. The client only carries them, so
// no range is checked.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "types/record/declare.h"
#include "types/tensor/tensor.h"

namespace veln::types {

// A flat value without methods that act on it: the numbers are plain 64-bit counts, and the three
// distance thresholds are tensors.
struct SystemParameters {
  static constexpr std::string_view kName = "SystemParameters";
  // Pairs each name with a pointer to its member. It is a function and not a static data member
  // because the members are declared further down, and only in a function body does the class
  // count as complete.
  static constexpr auto kFields() {
    using record::Field;
    using P = SystemParameters;
    // The entries follow the order of the declarations below. The compiler does not compare the
    // two lists: a member left out here would still build and still count in operator==, yet be
    // missing from the fields, so change both together.
    return std::tuple{
        Field("epoch_duration_ms", &P::epoch_duration_ms),
        Field("validator_reward_allocation_bps", &P::validator_reward_allocation_bps),
        Field("model_min_stake", &P::model_min_stake),
        Field("model_architecture_version", &P::model_architecture_version),
        Field("model_reveal_slash_rate_bps", &P::model_reveal_slash_rate_bps),
        Field("model_tally_slash_rate_bps", &P::model_tally_slash_rate_bps),
        Field("target_epoch_fee_collection", &P::target_epoch_fee_collection),
        Field("base_fee", &P::base_fee),
        Field("write_object_fee", &P::write_object_fee),
        Field("value_fee_bps", &P::value_fee_bps),
        Field("min_value_fee_bps", &P::min_value_fee_bps),
        Field("max_value_fee_bps", &P::max_value_fee_bps),
        Field("fee_adjustment_rate_bps", &P::fee_adjustment_rate_bps),
        Field("target_models_per_target", &P::target_models_per_target),
        Field("target_embedding_dim", &P::target_embedding_dim),
        Field("target_initial_distance_threshold", &P::target_initial_distance_threshold),
        Field("target_reward_allocation_bps", &P::target_reward_allocation_bps),
        Field("target_hits_per_epoch", &P::target_hits_per_epoch),
        Field("target_hits_ema_decay_bps", &P::target_hits_ema_decay_bps),
        Field("target_difficulty_adjustment_rate_bps", &P::target_difficulty_adjustment_rate_bps),
        Field("target_max_distance_threshold", &P::target_max_distance_threshold),
        Field("target_min_distance_threshold", &P::target_min_distance_threshold),
        Field("target_initial_targets_per_epoch", &P::target_initial_targets_per_epoch),
        Field("target_submitter_reward_share_bps", &P::target_submitter_reward_share_bps),
        Field("target_model_reward_share_bps", &P::target_model_reward_share_bps),
        Field("target_claimer_incentive_bps", &P::target_claimer_incentive_bps),
        Field("submission_bond_per_byte", &P::submission_bond_per_byte),
        Field("max_submission_data_size", &P::max_submission_data_size)};
  }

  // The zero initialisers matter: without them a default-initialised object would hold
  // indeterminate numbers, and comparing it would read them. As an example of the unit, 86400000
  // is one day.
  std::uint64_t epoch_duration_ms = 0;
  // A whole number of basis points, so 2500 stands for 25% and 10000 for the full amount.
  std::uint64_t validator_reward_allocation_bps = 0;
  std::uint64_t model_min_stake = 0;
  std::uint64_t model_architecture_version = 0;
  std::uint64_t model_reveal_slash_rate_bps = 0;
  std::uint64_t model_tally_slash_rate_bps = 0;
  std::uint64_t target_epoch_fee_collection = 0;
  std::uint64_t base_fee = 0;
  std::uint64_t write_object_fee = 0;
  std::uint64_t value_fee_bps = 0;
  std::uint64_t min_value_fee_bps = 0;
  std::uint64_t max_value_fee_bps = 0;
  std::uint64_t fee_adjustment_rate_bps = 0;
  std::uint64_t target_models_per_target = 0;
  std::uint64_t target_embedding_dim = 0;
  // Defaults to the empty tensor of shape [0], not to a scalar zero, so as_scalar() on it fails
  // until a value of shape [1] is assigned.
  VelnTensor target_initial_distance_threshold;
  std::uint64_t target_reward_allocation_bps = 0;
  std::uint64_t target_hits_per_epoch = 0;
  std::uint64_t target_hits_ema_decay_bps = 0;
  std::uint64_t target_difficulty_adjustment_rate_bps = 0;
  // The maximum comes before the minimum, here and in kFields(). Both have the same type, so a
  // swap would compile without a warning.
  VelnTensor target_max_distance_threshold;
  VelnTensor target_min_distance_threshold;
  std::uint64_t target_initial_targets_per_epoch = 0;
  std::uint64_t target_submitter_reward_share_bps = 0;
  std::uint64_t target_model_reward_share_bps = 0;
  std::uint64_t target_claimer_incentive_bps = 0;
  std::uint64_t submission_bond_per_byte = 0;
  std::uint64_t max_submission_data_size = 0;

  // Compares member by member. The thresholds go through VelnTensor's own operator, so two sets
  // that differ only in 0.0 against -0.0 are unequal.
  friend bool operator==(const SystemParameters&, const SystemParameters&) = default;
};

}  // namespace veln::types
