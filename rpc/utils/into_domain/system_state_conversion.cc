/*
 * Assembles the domain system state for an epoch, together with its parameters, emission pool and
 * target state. The top-level conversion reads its own scalars and sends each nested message to
 * the matching try_from overload. Results collect in a local record that is wrapped and returned
 * only once every step has succeeded. Statement order matters throughout, because VELN_TRY returns
 * the first failure.
 */
#include "rpc/utils/into_domain/system_state.h"

#include <utility>

namespace veln::rpc::utils {
namespace {

// Creating a scalar cannot fail here; the StateResult return type and the unused name are there to
// fit the converter shape that ParseRequired calls.
StateResult<types::VelnTensor> ScalarTensor(float value, std::string_view /*name*/) {
  return types::VelnTensor::scalar(value);
}

// A message field converted by its own rule.
template <auto Member>
auto ConvertRequired(const proto::MessageOf<Member>& message) {
  // The generic lambda lets the field's type choose the try_from overload, which a bare overloaded
  // name could not do. It ignores the field name, so a nested failure keeps its own text: an
  // emission pool without a balance yields "Missing balance", with no mention of emission_pool.
  return ParseRequired<Member>(message,
                               [](const auto& field, std::string_view) { return try_from(field); });
}

}  // namespace

// Required parts come first, then the report records, then the optional parts. A state with no
// epoch and a broken model registry therefore reports the missing epoch.
StateResult<types::SystemState> try_from(const proto::veln::SystemState& m) {
  using Message = proto::veln::SystemState;
  types::SystemStateV1 state;
  VELN_TRY(state.epoch, Required<&Message::epoch>(m));
  VELN_TRY(state.protocol_version, Required<&Message::protocol_version>(m));
  VELN_TRY(state.epoch_start_timestamp_ms, Required<&Message::epoch_start_timestamp_ms>(m));
  VELN_TRY(state.parameters, ConvertRequired<&Message::parameters>(m));
  VELN_TRY(state.validators, ConvertRequired<&Message::validators>(m));
  VELN_TRY(state.emission_pool, ConvertRequired<&Message::emission_pool>(m));
  VELN_TRY(state.validator_report_records, convert_report_records(m.validator_report_records));
  // When the message has no registry, the field keeps the value it got when state was constructed.
  // The target state below follows the same rule.
  if (m.model_registry) {
    VELN_TRY(state.model_registry, try_from(*m.model_registry));
  }
  if (m.target_state) {
    VELN_TRY(state.target_state, try_from(*m.target_state));
  }
  // Absence is not an error for these three fields and is not recorded either: afterwards, an
  // absent flag looks the same as an explicit false.
  state.safe_mode = m.safe_mode.value_or(false);
  state.safe_mode_accumulated_fees = m.safe_mode_accumulated_fees.value_or(0);
  state.safe_mode_accumulated_emissions = m.safe_mode_accumulated_emissions.value_or(0);
  // The record is moved into its version wrapper, so state must not be read after this point.
  return types::SystemState(
      types::record::NewtypeKind<"V1", types::SystemStateV1>{std::move(state)});
}

// Each parameter is checked for presence, and no step compares one value with another. The member
// pointer given to each helper selects the field and is also the source of the name in its error,
// so it has to match the member being assigned.
StateResult<types::SystemParameters> try_from(const proto::veln::SystemParameters& m) {
  using Message = proto::veln::SystemParameters;
  types::SystemParameters p;
  VELN_TRY(p.epoch_duration_ms, Required<&Message::epoch_duration_ms>(m));
  VELN_TRY(p.validator_reward_allocation_bps,
           Required<&Message::validator_reward_allocation_bps>(m));
  VELN_TRY(p.model_min_stake, Required<&Message::model_min_stake>(m));
  VELN_TRY(p.model_architecture_version, Required<&Message::model_architecture_version>(m));
  VELN_TRY(p.model_reveal_slash_rate_bps, Required<&Message::model_reveal_slash_rate_bps>(m));
  VELN_TRY(p.model_tally_slash_rate_bps, Required<&Message::model_tally_slash_rate_bps>(m));
  VELN_TRY(p.target_epoch_fee_collection, Required<&Message::target_epoch_fee_collection>(m));
  VELN_TRY(p.base_fee, Required<&Message::base_fee>(m));
  VELN_TRY(p.write_object_fee, Required<&Message::write_object_fee>(m));
  VELN_TRY(p.value_fee_bps, Required<&Message::value_fee_bps>(m));
  VELN_TRY(p.min_value_fee_bps, Required<&Message::min_value_fee_bps>(m));
  VELN_TRY(p.max_value_fee_bps, Required<&Message::max_value_fee_bps>(m));
  VELN_TRY(p.fee_adjustment_rate_bps, Required<&Message::fee_adjustment_rate_bps>(m));
  VELN_TRY(p.target_models_per_target, Required<&Message::target_models_per_target>(m));
  VELN_TRY(p.target_embedding_dim, Required<&Message::target_embedding_dim>(m));
  // The message holds a plain float where the domain wants a tensor, so the thresholds go through
  // ParseRequired with a converter while the other parameters are taken as they are.
  VELN_TRY(p.target_initial_distance_threshold,
           ParseRequired<&Message::target_initial_distance_threshold>(m, ScalarTensor));
  VELN_TRY(p.target_reward_allocation_bps, Required<&Message::target_reward_allocation_bps>(m));
  VELN_TRY(p.target_hits_per_epoch, Required<&Message::target_hits_per_epoch>(m));
  VELN_TRY(p.target_hits_ema_decay_bps, Required<&Message::target_hits_ema_decay_bps>(m));
  VELN_TRY(p.target_difficulty_adjustment_rate_bps,
           Required<&Message::target_difficulty_adjustment_rate_bps>(m));
  VELN_TRY(p.target_max_distance_threshold,
           ParseRequired<&Message::target_max_distance_threshold>(m, ScalarTensor));
  VELN_TRY(p.target_min_distance_threshold,
           ParseRequired<&Message::target_min_distance_threshold>(m, ScalarTensor));
  VELN_TRY(p.target_initial_targets_per_epoch,
           Required<&Message::target_initial_targets_per_epoch>(m));
  VELN_TRY(p.target_submitter_reward_share_bps,
           Required<&Message::target_submitter_reward_share_bps>(m));
  VELN_TRY(p.target_model_reward_share_bps, Required<&Message::target_model_reward_share_bps>(m));
  VELN_TRY(p.target_claimer_incentive_bps, Required<&Message::target_claimer_incentive_bps>(m));
  VELN_TRY(p.submission_bond_per_byte, Required<&Message::submission_bond_per_byte>(m));
  VELN_TRY(p.max_submission_data_size, Required<&Message::max_submission_data_size>(m));
  return p;
}

// With both fields absent, the balance is the one reported.
StateResult<types::EmissionPool> try_from(const proto::veln::EmissionPool& m) {
  using Message = proto::veln::EmissionPool;
  types::EmissionPool pool;
  VELN_TRY(pool.balance, Required<&Message::balance>(m));
  VELN_TRY(pool.emission_per_epoch, Required<&Message::emission_per_epoch>(m));
  return pool;
}

// Runs only when the system state message carries a target state; once that is present, all five
// of its fields are required, so a partly filled one fails the whole state.
StateResult<types::TargetState> try_from(const proto::veln::TargetState& m) {
  using Message = proto::veln::TargetState;
  types::TargetState target;
  // The threshold is checked before the counters and takes the same scalar route as the thresholds
  // in the parameters.
  VELN_TRY(target.distance_threshold, ParseRequired<&Message::distance_threshold>(m, ScalarTensor));
  VELN_TRY(target.targets_generated_this_epoch,
           Required<&Message::targets_generated_this_epoch>(m));
  VELN_TRY(target.hits_this_epoch, Required<&Message::hits_this_epoch>(m));
  VELN_TRY(target.hits_ema, Required<&Message::hits_ema>(m));
  VELN_TRY(target.reward_per_target, Required<&Message::reward_per_target>(m));
  return target;
}

}  // namespace veln::rpc::utils
