#include "rpc/utils/into_domain/system_state.h"

#include <utility>


namespace veln::rpc::utils {
namespace {

StateResult<types::VelnTensor> ScalarTensor(float value, std::string_view /*name*/) {
  return types::VelnTensor::scalar(value);
}

// A message field converted by its own rule.
template <class Message>
auto ConvertRequired(const std::optional<Message>& field, std::string_view name) {
  return ParseRequired(field, name,
                       [](const Message& message, std::string_view) { return try_from(message); });
}

}  // namespace

StateResult<types::SystemState> try_from(const proto::veln::SystemState& m) {
  types::SystemStateV1 state;
  VELN_TRY(state.epoch, Required(m.epoch, "epoch"));
  VELN_TRY(state.protocol_version, Required(m.protocol_version, "protocol_version"));
  VELN_TRY(state.epoch_start_timestamp_ms,
           Required(m.epoch_start_timestamp_ms, "epoch_start_timestamp_ms"));
  VELN_TRY(state.parameters, ConvertRequired(m.parameters, "parameters"));
  VELN_TRY(state.validators, ConvertRequired(m.validators, "validators"));
  VELN_TRY(state.emission_pool, ConvertRequired(m.emission_pool, "emission_pool"));
  VELN_TRY(state.validator_report_records, convert_report_records(m.validator_report_records));
  if (m.model_registry) {
    VELN_TRY(state.model_registry, try_from(*m.model_registry));
  }
  if (m.target_state) {
    VELN_TRY(state.target_state, try_from(*m.target_state));
  }
  state.safe_mode = m.safe_mode.value_or(false);
  state.safe_mode_accumulated_fees = m.safe_mode_accumulated_fees.value_or(0);
  state.safe_mode_accumulated_emissions = m.safe_mode_accumulated_emissions.value_or(0);
  return types::SystemState(
      types::record::NewtypeKind<"V1", types::SystemStateV1>{std::move(state)});
}

StateResult<types::SystemParameters> try_from(const proto::veln::SystemParameters& m) {
  types::SystemParameters p;
  VELN_TRY(p.epoch_duration_ms, Required(m.epoch_duration_ms, "epoch_duration_ms"));
  VELN_TRY(p.validator_reward_allocation_bps,
           Required(m.validator_reward_allocation_bps, "validator_reward_allocation_bps"));
  VELN_TRY(p.model_min_stake, Required(m.model_min_stake, "model_min_stake"));
  VELN_TRY(p.model_architecture_version,
           Required(m.model_architecture_version, "model_architecture_version"));
  VELN_TRY(p.model_reveal_slash_rate_bps,
           Required(m.model_reveal_slash_rate_bps, "model_reveal_slash_rate_bps"));
  VELN_TRY(p.model_tally_slash_rate_bps,
           Required(m.model_tally_slash_rate_bps, "model_tally_slash_rate_bps"));
  VELN_TRY(p.target_epoch_fee_collection,
           Required(m.target_epoch_fee_collection, "target_epoch_fee_collection"));
  VELN_TRY(p.base_fee, Required(m.base_fee, "base_fee"));
  VELN_TRY(p.write_object_fee, Required(m.write_object_fee, "write_object_fee"));
  VELN_TRY(p.value_fee_bps, Required(m.value_fee_bps, "value_fee_bps"));
  VELN_TRY(p.min_value_fee_bps, Required(m.min_value_fee_bps, "min_value_fee_bps"));
  VELN_TRY(p.max_value_fee_bps, Required(m.max_value_fee_bps, "max_value_fee_bps"));
  VELN_TRY(p.fee_adjustment_rate_bps,
           Required(m.fee_adjustment_rate_bps, "fee_adjustment_rate_bps"));
  VELN_TRY(p.target_models_per_target,
           Required(m.target_models_per_target, "target_models_per_target"));
  VELN_TRY(p.target_embedding_dim, Required(m.target_embedding_dim, "target_embedding_dim"));
  VELN_TRY(p.target_initial_distance_threshold,
           ParseRequired(m.target_initial_distance_threshold, "target_initial_distance_threshold",
                         ScalarTensor));
  VELN_TRY(p.target_reward_allocation_bps,
           Required(m.target_reward_allocation_bps, "target_reward_allocation_bps"));
  VELN_TRY(p.target_hits_per_epoch, Required(m.target_hits_per_epoch, "target_hits_per_epoch"));
  VELN_TRY(p.target_hits_ema_decay_bps,
           Required(m.target_hits_ema_decay_bps, "target_hits_ema_decay_bps"));
  VELN_TRY(
      p.target_difficulty_adjustment_rate_bps,
      Required(m.target_difficulty_adjustment_rate_bps, "target_difficulty_adjustment_rate_bps"));
  VELN_TRY(p.target_max_distance_threshold,
           ParseRequired(m.target_max_distance_threshold, "target_max_distance_threshold",
                         ScalarTensor));
  VELN_TRY(p.target_min_distance_threshold,
           ParseRequired(m.target_min_distance_threshold, "target_min_distance_threshold",
                         ScalarTensor));
  VELN_TRY(p.target_initial_targets_per_epoch,
           Required(m.target_initial_targets_per_epoch, "target_initial_targets_per_epoch"));
  VELN_TRY(p.target_submitter_reward_share_bps,
           Required(m.target_submitter_reward_share_bps, "target_submitter_reward_share_bps"));
  VELN_TRY(p.target_model_reward_share_bps,
           Required(m.target_model_reward_share_bps, "target_model_reward_share_bps"));
  VELN_TRY(p.target_claimer_incentive_bps,
           Required(m.target_claimer_incentive_bps, "target_claimer_incentive_bps"));
  VELN_TRY(p.submission_bond_per_byte,
           Required(m.submission_bond_per_byte, "submission_bond_per_byte"));
  VELN_TRY(p.max_submission_data_size,
           Required(m.max_submission_data_size, "max_submission_data_size"));
  return p;
}

StateResult<types::EmissionPool> try_from(const proto::veln::EmissionPool& m) {
  types::EmissionPool pool;
  VELN_TRY(pool.balance, Required(m.balance, "balance"));
  VELN_TRY(pool.emission_per_epoch, Required(m.emission_per_epoch, "emission_per_epoch"));
  return pool;
}

StateResult<types::TargetState> try_from(const proto::veln::TargetState& m) {
  types::TargetState target;
  VELN_TRY(target.distance_threshold,
           ParseRequired(m.distance_threshold, "distance_threshold", ScalarTensor));
  VELN_TRY(target.targets_generated_this_epoch,
           Required(m.targets_generated_this_epoch, "targets_generated_this_epoch"));
  VELN_TRY(target.hits_this_epoch, Required(m.hits_this_epoch, "hits_this_epoch"));
  VELN_TRY(target.hits_ema, Required(m.hits_ema, "hits_ema"));
  VELN_TRY(target.reward_per_target, Required(m.reward_per_target, "reward_per_target"));
  return target;
}

}  // namespace veln::rpc::utils
