// Messages of package veln.rpc that carry the chain's system state (inside Epoch): parameters,
// validators and their staking pools, the emission pool, the model registry and models, the target
// state and report records. Only decoded. Map keys are the node's texts (addresses, object IDs).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "rpc/proto/message.h"
#include "rpc/proto/veln/manifest.h"

namespace veln::rpc::proto::veln {

// The rate is kept as two amounts instead of one quotient, so no precision is lost: 110 veln to
// 100 pool tokens is 1.1, and the division is left to the reader. Either amount may be absent or
// zero, which has to be tested before dividing. Equality compares the amounts and not the ratio,
// so 110 to 100 differs from 11 to 10.
struct PoolTokenExchangeRate {
  std::optional<std::uint64_t> veln_amount;
  std::optional<std::uint64_t> pool_token_amount;

  static constexpr std::string_view kName = "PoolTokenExchangeRate";
  static constexpr auto Fields() {
    return std::tuple{Field<&PoolTokenExchangeRate::veln_amount>{1, "veln_amount"},
                      Field<&PoolTokenExchangeRate::pool_token_amount>{2, "pool_token_amount"}};
  }
  bool operator==(const PoolTokenExchangeRate&) const = default;
};

// Exchange rates are keyed by epoch.
struct StakingPool {
  // The pool carries its own ID, so it can still be identified after it is taken out of the
  // Validator or Model that holds it.
  std::optional<std::string> id;
  std::optional<std::uint64_t> activation_epoch;
  // Optional because an epoch number has no spare value to mean "none": 0 is a valid number, so
  // absence has to be tested with has_value() and not by comparing with 0.
  std::optional<std::uint64_t> deactivation_epoch;
  std::optional<std::uint64_t> veln_balance;
  std::optional<std::uint64_t> rewards_pool;
  std::optional<std::uint64_t> pool_token_balance;
  // The keys are numbers, so iteration runs in ascending epoch order: 3 comes before 10. With text
  // keys, as in the other maps of these messages, "10" would sort before "3". A missing map and an
  // empty one look the same.
  std::map<std::uint64_t, PoolTokenExchangeRate> exchange_rates;
  // The three pending amounts are reported beside the balances above and not merged into them by
  // this struct. Withdrawals come in both units, veln and pool tokens, so the two withdraw fields
  // must not be added together.
  std::optional<std::uint64_t> pending_stake;
  std::optional<std::uint64_t> pending_total_veln_withdraw;
  std::optional<std::uint64_t> pending_pool_token_withdraw;

  static constexpr std::string_view kName = "StakingPool";
  static constexpr auto Fields() {
    return std::tuple{
        Field<&StakingPool::id>{1, "id"},
        Field<&StakingPool::activation_epoch>{2, "activation_epoch"},
        Field<&StakingPool::deactivation_epoch>{3, "deactivation_epoch"},
        Field<&StakingPool::veln_balance>{4, "veln_balance"},
        Field<&StakingPool::rewards_pool>{5, "rewards_pool"},
        Field<&StakingPool::pool_token_balance>{6, "pool_token_balance"},
        Field<&StakingPool::exchange_rates>{7, "exchange_rates"},
        Field<&StakingPool::pending_stake>{8, "pending_stake"},
        Field<&StakingPool::pending_total_veln_withdraw>{9, "pending_total_veln_withdraw"},
        Field<&StakingPool::pending_pool_token_withdraw>{10, "pending_pool_token_withdraw"}};
  }
  bool operator==(const StakingPool&) const = default;
};

// Holds the current values and those named for the next epoch side by side. StakingPool has to be
// defined above this struct, because std::optional stores its value inline and needs a complete
// type.
struct Validator {
  std::optional<std::string> veln_address;
  // The keys are raw bytes while the addresses below are text. The three keys share one type, so
  // the compiler does not notice when two of them are swapped in a conversion.
  std::optional<Bytes> protocol_pubkey;
  std::optional<Bytes> network_pubkey;
  std::optional<Bytes> worker_pubkey;
  std::optional<std::string> net_address;
  std::optional<std::string> p2p_address;
  std::optional<std::string> primary_address;
  std::optional<std::uint64_t> voting_power;
  std::optional<std::uint64_t> commission_rate;
  std::optional<std::uint64_t> next_epoch_stake;
  std::optional<std::uint64_t> next_epoch_commission_rate;
  std::optional<StakingPool> staking_pool;
  // Each next_epoch_ member is optional on its own, so one key or address can be present while the
  // others are absent. Absence says that the message carried no such value; it is not an empty
  // key.
  std::optional<Bytes> next_epoch_protocol_pubkey;
  std::optional<Bytes> next_epoch_network_pubkey;
  std::optional<Bytes> next_epoch_worker_pubkey;
  std::optional<std::string> next_epoch_net_address;
  std::optional<std::string> next_epoch_p2p_address;
  std::optional<std::string> next_epoch_primary_address;
  std::optional<std::string> proxy_address;
  std::optional<std::string> next_epoch_proxy_address;
  // Placed after the proxy addresses and far from the protocol key, so code that fills a validator
  // by position has to follow this order and not that of another record.
  std::optional<Bytes> proof_of_possession;
  std::optional<Bytes> next_epoch_proof_of_possession;

  static constexpr std::string_view kName = "Validator";
  static constexpr auto Fields() {
    // For the first keys and addresses the next-epoch number is the current one plus 11:
    // protocol_pubkey is 2 and 13, primary_address is 7 and 18. That rule ends there, since
    // proxy_address is 19 and 20 and proof_of_possession is 21 and 22. A number therefore has to
    // be looked up here and not calculated.
    return std::tuple{
        Field<&Validator::veln_address>{1, "veln_address"},
        Field<&Validator::protocol_pubkey>{2, "protocol_pubkey"},
        Field<&Validator::network_pubkey>{3, "network_pubkey"},
        Field<&Validator::worker_pubkey>{4, "worker_pubkey"},
        Field<&Validator::net_address>{5, "net_address"},
        Field<&Validator::p2p_address>{6, "p2p_address"},
        Field<&Validator::primary_address>{7, "primary_address"},
        Field<&Validator::voting_power>{8, "voting_power"},
        Field<&Validator::commission_rate>{9, "commission_rate"},
        Field<&Validator::next_epoch_stake>{10, "next_epoch_stake"},
        Field<&Validator::next_epoch_commission_rate>{11, "next_epoch_commission_rate"},
        Field<&Validator::staking_pool>{12, "staking_pool"},
        Field<&Validator::next_epoch_protocol_pubkey>{13, "next_epoch_protocol_pubkey"},
        Field<&Validator::next_epoch_network_pubkey>{14, "next_epoch_network_pubkey"},
        Field<&Validator::next_epoch_worker_pubkey>{15, "next_epoch_worker_pubkey"},
        Field<&Validator::next_epoch_net_address>{16, "next_epoch_net_address"},
        Field<&Validator::next_epoch_p2p_address>{17, "next_epoch_p2p_address"},
        Field<&Validator::next_epoch_primary_address>{18, "next_epoch_primary_address"},
        Field<&Validator::proxy_address>{19, "proxy_address"},
        Field<&Validator::next_epoch_proxy_address>{20, "next_epoch_proxy_address"},
        Field<&Validator::proof_of_possession>{21, "proof_of_possession"},
        Field<&Validator::next_epoch_proof_of_possession>{22, "next_epoch_proof_of_possession"}};
  }
  bool operator==(const Validator&) const = default;
};

// Groups validators by state. Validators and pending ones are lists, inactive ones a map, so code
// that looks for a validator has to search the containers in different ways.
struct ValidatorSet {
  std::optional<std::uint64_t> total_stake;
  // The received order is kept. Anything that refers to a validator by position depends on it, so
  // sort a copy if another order is needed.
  std::vector<Validator> validators;
  std::vector<Validator> pending_validators;
  // Plain uint32 numbers, not address texts or Validator records, so they cannot be used as keys
  // of the maps below.
  std::vector<std::uint32_t> pending_removals;
  // Text to text, with nothing in the type to tell the two sides apart. A lookup with the wrong
  // kind of text simply finds no entry.
  std::map<std::string, std::string> staking_pool_mappings;
  // The map stores whole Validator records, staking pool included, so copying a ValidatorSet
  // copies them all. Bind entries by reference when iterating.
  std::map<std::string, Validator> inactive_validators;
  // Maps to a number rather than to a record. Use find() for lookups: operator[] would insert a
  // missing key with 0 and so add a validator that the node did not report.
  std::map<std::string, std::uint64_t> at_risk_validators;

  static constexpr std::string_view kName = "ValidatorSet";
  static constexpr auto Fields() {
    return std::tuple{Field<&ValidatorSet::total_stake>{1, "total_stake"},
                      Field<&ValidatorSet::validators>{2, "validators"},
                      Field<&ValidatorSet::pending_validators>{3, "pending_validators"},
                      Field<&ValidatorSet::pending_removals>{4, "pending_removals"},
                      Field<&ValidatorSet::staking_pool_mappings>{5, "staking_pool_mappings"},
                      Field<&ValidatorSet::inactive_validators>{6, "inactive_validators"},
                      Field<&ValidatorSet::at_risk_validators>{7, "at_risk_validators"}};
  }
  bool operator==(const ValidatorSet&) const = default;
};

// Field 29 is not used.
struct SystemParameters {
  // The members are independent optionals, so a node that does not send a parameter leaves
  // std::nullopt and not a zero. Replacing it with 0 would turn an unknown fee or limit into a
  // real setting of zero.
  std::optional<std::uint64_t> epoch_duration_ms;
  std::optional<std::uint64_t> validator_reward_allocation_bps;
  std::optional<std::uint64_t> model_min_stake;
  std::optional<std::uint64_t> model_architecture_version;
  std::optional<std::uint64_t> model_reveal_slash_rate_bps;
  std::optional<std::uint64_t> model_tally_slash_rate_bps;
  std::optional<std::uint64_t> target_epoch_fee_collection;
  std::optional<std::uint64_t> base_fee;
  std::optional<std::uint64_t> write_object_fee;
  std::optional<std::uint64_t> value_fee_bps;
  // For the value fee the minimum comes before the maximum, as fields 11 and 12. The distance
  // thresholds further down have the opposite order, with the maximum as 21 and the minimum as 22.
  std::optional<std::uint64_t> min_value_fee_bps;
  std::optional<std::uint64_t> max_value_fee_bps;
  std::optional<std::uint64_t> fee_adjustment_rate_bps;
  std::optional<std::uint64_t> target_models_per_target;
  std::optional<std::uint64_t> target_embedding_dim;
  // The distance thresholds are floats, while the rates, fees and counts around them are 64-bit
  // integers. Convert them through float and not through an integer type, which would cut off the
  // fraction: 0.75 would become 0.
  std::optional<float> target_initial_distance_threshold;
  std::optional<std::uint64_t> target_reward_allocation_bps;
  std::optional<std::uint64_t> target_hits_per_epoch;
  std::optional<std::uint64_t> target_hits_ema_decay_bps;
  std::optional<std::uint64_t> target_difficulty_adjustment_rate_bps;
  // The maximum comes first in this pair. Both are optional floats, so swapping them compiles and
  // gives a range whose lower end is above its upper end.
  std::optional<float> target_max_distance_threshold;
  std::optional<float> target_min_distance_threshold;
  std::optional<std::uint64_t> target_initial_targets_per_epoch;
  std::optional<std::uint64_t> target_submitter_reward_share_bps;
  std::optional<std::uint64_t> target_model_reward_share_bps;
  std::optional<std::uint64_t> target_claimer_incentive_bps;
  std::optional<std::uint64_t> submission_bond_per_byte;
  std::optional<std::uint64_t> challenger_bond_per_byte;
  std::optional<std::uint64_t> max_submission_data_size;

  static constexpr std::string_view kName = "SystemParameters";
  static constexpr auto Fields() {
    // The tuple has 29 entries while the highest number is 30, because of the gap before the last
    // one. An entry's index is therefore not a reliable source for its number:
    // max_submission_data_size has index 28 and number 30.
    return std::tuple{
        Field<&SystemParameters::epoch_duration_ms>{1, "epoch_duration_ms"},
        Field<&SystemParameters::validator_reward_allocation_bps>{
            2, "validator_reward_allocation_bps"},
        Field<&SystemParameters::model_min_stake>{3, "model_min_stake"},
        Field<&SystemParameters::model_architecture_version>{4, "model_architecture_version"},
        Field<&SystemParameters::model_reveal_slash_rate_bps>{5, "model_reveal_slash_rate_bps"},
        Field<&SystemParameters::model_tally_slash_rate_bps>{6, "model_tally_slash_rate_bps"},
        Field<&SystemParameters::target_epoch_fee_collection>{7, "target_epoch_fee_collection"},
        Field<&SystemParameters::base_fee>{8, "base_fee"},
        Field<&SystemParameters::write_object_fee>{9, "write_object_fee"},
        Field<&SystemParameters::value_fee_bps>{10, "value_fee_bps"},
        Field<&SystemParameters::min_value_fee_bps>{11, "min_value_fee_bps"},
        Field<&SystemParameters::max_value_fee_bps>{12, "max_value_fee_bps"},
        Field<&SystemParameters::fee_adjustment_rate_bps>{13, "fee_adjustment_rate_bps"},
        Field<&SystemParameters::target_models_per_target>{14, "target_models_per_target"},
        Field<&SystemParameters::target_embedding_dim>{15, "target_embedding_dim"},
        Field<&SystemParameters::target_initial_distance_threshold>{
            16, "target_initial_distance_threshold"},
        Field<&SystemParameters::target_reward_allocation_bps>{17, "target_reward_allocation_bps"},
        Field<&SystemParameters::target_hits_per_epoch>{18, "target_hits_per_epoch"},
        Field<&SystemParameters::target_hits_ema_decay_bps>{19, "target_hits_ema_decay_bps"},
        Field<&SystemParameters::target_difficulty_adjustment_rate_bps>{
            20, "target_difficulty_adjustment_rate_bps"},
        Field<&SystemParameters::target_max_distance_threshold>{21,
                                                                "target_max_distance_threshold"},
        Field<&SystemParameters::target_min_distance_threshold>{22,
                                                                "target_min_distance_threshold"},
        Field<&SystemParameters::target_initial_targets_per_epoch>{
            23, "target_initial_targets_per_epoch"},
        Field<&SystemParameters::target_submitter_reward_share_bps>{
            24, "target_submitter_reward_share_bps"},
        Field<&SystemParameters::target_model_reward_share_bps>{25,
                                                                "target_model_reward_share_bps"},
        Field<&SystemParameters::target_claimer_incentive_bps>{26, "target_claimer_incentive_bps"},
        Field<&SystemParameters::submission_bond_per_byte>{27, "submission_bond_per_byte"},
        Field<&SystemParameters::challenger_bond_per_byte>{28, "challenger_bond_per_byte"},
        Field<&SystemParameters::max_submission_data_size>{30, "max_submission_data_size"}};
  }
  // The three thresholds are compared as floats, so a NaN in one of them makes two otherwise
  // identical parameter sets unequal.
  bool operator==(const SystemParameters&) const = default;
};

// Two independent amounts. The struct does not tie them together, so the balance may be smaller
// than one epoch's emission and a subtraction on these unsigned values needs a check first: 100
// minus 300 would wrap around to a huge number.
struct EmissionPool {
  std::optional<std::uint64_t> balance;
  std::optional<std::uint64_t> emission_per_epoch;

  static constexpr std::string_view kName = "EmissionPool";
  static constexpr auto Fields() {
    return std::tuple{Field<&EmissionPool::balance>{1, "balance"},
                      Field<&EmissionPool::emission_per_epoch>{2, "emission_per_epoch"}};
  }
  bool operator==(const EmissionPool&) const = default;
};

// The running values of the target mechanism, while SystemParameters holds its settings. The
// threshold here is the current one; the initial, maximum and minimum thresholds are members of
// the parameters.
struct TargetState {
  std::optional<float> distance_threshold;
  std::optional<std::uint64_t> targets_generated_this_epoch;
  // An absent counter differs from 0: the first says that nothing was sent, the second that the
  // count is zero.
  std::optional<std::uint64_t> hits_this_epoch;
  // An integer, unlike the threshold above, so an average between two whole numbers cannot be
  // carried exactly. Code that recomputes it has to expect a rounded value.
  std::optional<std::uint64_t> hits_ema;
  std::optional<std::uint64_t> reward_per_target;

  static constexpr std::string_view kName = "TargetState";
  static constexpr auto Fields() {
    return std::tuple{
        Field<&TargetState::distance_threshold>{1, "distance_threshold"},
        Field<&TargetState::targets_generated_this_epoch>{2, "targets_generated_this_epoch"},
        Field<&TargetState::hits_this_epoch>{3, "hits_this_epoch"},
        Field<&TargetState::hits_ema>{4, "hits_ema"},
        Field<&TargetState::reward_per_target>{5, "reward_per_target"}};
  }
  bool operator==(const TargetState&) const = default;
};

// A message around a single list. It is needed because a protobuf map cannot have a repeated field
// as its value; the report records below therefore map a key to this struct instead of directly to
// a list of texts.
struct ReporterSet {
  // Nothing in the vector type enforces the uniqueness that the struct's name suggests, and
  // equality depends on the order. Comparing reporters as a set needs a conversion first.
  std::vector<std::string> reporters;

  static constexpr std::string_view kName = "ReporterSet";
  static constexpr auto Fields() {
    return std::tuple{Field<&ReporterSet::reporters>{1, "reporters"}};
  }
  bool operator==(const ReporterSet&) const = default;
};

// Mirrors the commitment part of Model, with numbers lower by two: manifest is 1 here and 3 there,
// commit_epoch is 5 here and 7 there. The structs are still separate messages, and one cannot be
// decoded with the other's table.
struct PendingModelUpdate {
  std::optional<Manifest> manifest;
  std::optional<Bytes> weights_commitment;
  std::optional<Bytes> embedding_commitment;
  std::optional<Bytes> decryption_key_commitment;
  std::optional<std::uint64_t> commit_epoch;

  static constexpr std::string_view kName = "PendingModelUpdate";
  static constexpr auto Fields() {
    return std::tuple{
        Field<&PendingModelUpdate::manifest>{1, "manifest"},
        Field<&PendingModelUpdate::weights_commitment>{2, "weights_commitment"},
        Field<&PendingModelUpdate::embedding_commitment>{3, "embedding_commitment"},
        Field<&PendingModelUpdate::decryption_key_commitment>{4, "decryption_key_commitment"},
        Field<&PendingModelUpdate::commit_epoch>{5, "commit_epoch"}};
  }
  bool operator==(const PendingModelUpdate&) const = default;
};

// Holds the commitments next to the values named by them. A model does not contain its own ID: in
// ModelRegistry the ID is the map key, so code that takes a Model out of the map has to keep the
// key with it.
struct Model {
  std::optional<std::string> owner;
  std::optional<std::uint64_t> architecture_version;
  std::optional<Manifest> manifest;
  // The three commitments have the same type, so a swap compiles. Their order, weights, embedding,
  // decryption key, is the same as in PendingModelUpdate.
  std::optional<Bytes> weights_commitment;
  std::optional<Bytes> embedding_commitment;
  std::optional<Bytes> decryption_key_commitment;
  std::optional<std::uint64_t> commit_epoch;
  // The key itself, as opposed to the commitment to it two members above. It is absent when the
  // node sent none, so it has to be tested even where the commitment is present.
  std::optional<Bytes> decryption_key;
  // A missing embedding shows as an empty vector, since a vector has no absent state. Check the
  // size before computing a distance with it.
  std::vector<float> embedding;
  // The same StakingPool type as in Validator, so code that works on pools serves both. Its number
  // differs, 10 here and 12 there.
  std::optional<StakingPool> staking_pool;
  std::optional<std::uint64_t> commission_rate;
  std::optional<std::uint64_t> next_epoch_commission_rate;
  // Has a manifest and commitments of its own, and they do not overwrite those above. While it is
  // present the model carries two sets, and a reader has to choose which one it means.
  std::optional<PendingModelUpdate> pending_update;

  static constexpr std::string_view kName = "Model";
  static constexpr auto Fields() {
    return std::tuple{Field<&Model::owner>{1, "owner"},
                      Field<&Model::architecture_version>{2, "architecture_version"},
                      Field<&Model::manifest>{3, "manifest"},
                      Field<&Model::weights_commitment>{4, "weights_commitment"},
                      Field<&Model::embedding_commitment>{5, "embedding_commitment"},
                      Field<&Model::decryption_key_commitment>{6, "decryption_key_commitment"},
                      Field<&Model::commit_epoch>{7, "commit_epoch"},
                      Field<&Model::decryption_key>{8, "decryption_key"},
                      Field<&Model::embedding>{9, "embedding"},
                      Field<&Model::staking_pool>{10, "staking_pool"},
                      Field<&Model::commission_rate>{11, "commission_rate"},
                      Field<&Model::next_epoch_commission_rate>{12, "next_epoch_commission_rate"},
                      Field<&Model::pending_update>{13, "pending_update"}};
  }
  bool operator==(const Model&) const = default;
};

// Splits the models by state into three maps of the same type. A lookup that does not know the
// state has to try each map, and mixing up two of them is not caught by the compiler.
struct ModelRegistry {
  // std::map iterates in the byte order of the key texts, not in the order in which the node sent
  // them, so listings made from it are stable between runs.
  std::map<std::string, Model> active_models;
  std::map<std::string, Model> pending_models;
  // The same type and member name as in ValidatorSet, but a separate map at field 3 instead of 5.
  // A pool ID has to be looked up in the map of the set it belongs to.
  std::map<std::string, std::string> staking_pool_mappings;
  std::map<std::string, Model> inactive_models;
  std::optional<std::uint64_t> total_model_stake;
  // Keeps the reporters apart from the Model records, so both maps have to be read to show a model
  // with its reports. A model without an entry here has no reporters listed.
  std::map<std::string, ReporterSet> model_report_records;

  static constexpr std::string_view kName = "ModelRegistry";
  static constexpr auto Fields() {
    return std::tuple{Field<&ModelRegistry::active_models>{1, "active_models"},
                      Field<&ModelRegistry::pending_models>{2, "pending_models"},
                      Field<&ModelRegistry::staking_pool_mappings>{3, "staking_pool_mappings"},
                      Field<&ModelRegistry::inactive_models>{4, "inactive_models"},
                      Field<&ModelRegistry::total_model_stake>{5, "total_model_stake"},
                      Field<&ModelRegistry::model_report_records>{6, "model_report_records"}};
  }
  bool operator==(const ModelRegistry&) const = default;
};

// Fields 8 to 10 are not used.
struct SystemState {
  std::optional<std::uint64_t> epoch;
  // A plain integer in milliseconds, while ChangeEpoch carries its epoch start as a Timestamp
  // message. Comparing the two needs a conversion: 1500 ms is 1 second and 500000000 nanoseconds.
  std::optional<std::uint64_t> epoch_start_timestamp_ms;
  std::optional<std::uint64_t> protocol_version;
  // The nested records are optional as a whole, so reading a single parameter takes two tests, one
  // for this member and one for the field inside it.
  std::optional<SystemParameters> parameters;
  std::optional<ValidatorSet> validators;
  // Not part of ValidatorSet, although ModelRegistry does contain its own report records. The
  // wrapper ReporterSet holds the list of reporters for each key.
  std::map<std::string, ReporterSet> validator_report_records;
  std::optional<EmissionPool> emission_pool;
  std::optional<ModelRegistry> model_registry;
  std::optional<TargetState> target_state;
  std::map<std::string, ReporterSet> submission_report_records;
  // Has three states: absent, false and true. Testing the optional itself in a condition asks
  // whether the field is present, so a present false would count as true; the value has to be
  // dereferenced.
  std::optional<bool> safe_mode;
  std::optional<std::uint64_t> safe_mode_accumulated_fees;
  std::optional<std::uint64_t> safe_mode_accumulated_emissions;

  static constexpr std::string_view kName = "SystemState";
  static constexpr auto Fields() {
    // The numbers jump from 7 to 11, so the entries after emission_pool are not numbered by
    // position: model_registry has index 7 and number 11. A new entry needs its number from the
    // protocol and not the next free value in this list.
    return std::tuple{
        Field<&SystemState::epoch>{1, "epoch"},
        Field<&SystemState::epoch_start_timestamp_ms>{2, "epoch_start_timestamp_ms"},
        Field<&SystemState::protocol_version>{3, "protocol_version"},
        Field<&SystemState::parameters>{4, "parameters"},
        Field<&SystemState::validators>{5, "validators"},
        Field<&SystemState::validator_report_records>{6, "validator_report_records"},
        Field<&SystemState::emission_pool>{7, "emission_pool"},
        Field<&SystemState::model_registry>{11, "model_registry"},
        Field<&SystemState::target_state>{12, "target_state"},
        Field<&SystemState::submission_report_records>{13, "submission_report_records"},
        Field<&SystemState::safe_mode>{14, "safe_mode"},
        Field<&SystemState::safe_mode_accumulated_fees>{15, "safe_mode_accumulated_fees"},
        Field<&SystemState::safe_mode_accumulated_emissions>{16,
                                                             "safe_mode_accumulated_emissions"}};
  }
  // A deep comparison through the validators, pools, models and maps. It can be costly on a full
  // state, and a NaN in a threshold or an embedding makes it false.
  bool operator==(const SystemState&) const = default;
};
}  // namespace veln::rpc::proto::veln
