/*
 * Builds fixed sample messages from the bottom up: filled byte strings and hex texts go into
 * pools, keys and manifests, those into validators and models, and FullState joins them into one
 * message. A small seed byte picks the ids and most of the keys, so a value in a failed test can
 * be traced to the message it came from. Some entries refer to others by these derived ids, so
 * changing a seed or an offset in one builder means changing the mappings that FullRegistry and
 * FullState write by hand. The builders share no state and return new values, so a test may alter
 * its copy freely.
 */
#include "tests/rpc/utils/system_state_messages.h"

#include "common/encoding/hex.h"

namespace veln::rpc::utils::testing {

namespace pv = proto::veln;

// The text has no "0x" in front; callers add it where they want the prefixed spelling. Hex64(0x01)
// is "01" written 32 times.
std::string Hex64(std::uint8_t byte) { return HexEncode(Filled(32, byte)); }

proto::Bytes Filled(std::size_t size, std::uint8_t byte) { return proto::Bytes(size, byte); }

// The three literals join into 192 digits, which decode to 96 bytes. value() relies on the decode
// succeeding, so an edit must keep whole pairs of hex digits.
proto::Bytes BlsKeyBytes() {
  return HexDecode(
             "93e02b6052719f607dacd3a088274f65596bd0d09920b61ab5da61bbdc7f5049334cf11213945d57e5"
             "ac7d055d042b7e024aa2b2f08f0a91260805272dc51051c6e47ad4fa403b02b4510b647ae3d1770bac"
             "0326a805bbefd48056c8c121bdb8")
      .value();
}

proto::Bytes BlsSignatureBytes() {
  // Here 96 digits give 48 bytes, half the length of the key.
  return HexDecode(
             "97f1d3a73197d7942695638c4fa9ac0fc3688c4f9774b905a14e3a3f171bac586c55e83ff97a1aeffb"
             "3af00adb22c6bb")
      .value();
}

pv::StakingPool FullPool(std::uint8_t id) {
  pv::StakingPool pool;
  pool.id = "0x" + Hex64(id);
  pool.activation_epoch = 1;
  pool.deactivation_epoch = 9;
  pool.veln_balance = 1000;
  pool.rewards_pool = 20;
  pool.pool_token_balance = 900;
  // Key 10 is written before key 2, and the two also sort differently as numbers (2, 10) and as
  // text ("10", "2"), so a mix-up of order can show in a test.
  pool.exchange_rates[10] = {.veln_amount = 11, .pool_token_amount = 10};
  pool.exchange_rates[2] = {.veln_amount = 1, .pool_token_amount = 1};
  pool.pending_stake = 5;
  pool.pending_total_veln_withdraw = 6;
  pool.pending_pool_token_withdraw = 7;
  return pool;
}

// Offsets from the seed keep the derived values apart: with seed 0x01 the address repeats 01, the
// network key 02, the worker key 03, the pool id 04, and the next-epoch network and worker keys 05
// and 06. The sums are narrowed to one byte, so a seed above 0xFA would wrap round to small
// values.
pv::Validator FullValidator(std::uint8_t seed) {
  pv::Validator v;
  v.veln_address = Hex64(seed);
  v.protocol_pubkey = BlsKeyBytes();
  v.network_pubkey = Filled(32, seed + 1);
  v.worker_pubkey = Filled(32, seed + 2);
  v.net_address = "/ip4/127.0.0.1/tcp/8080";
  v.p2p_address = "/ip4/127.0.0.1/udp/8084";
  v.primary_address = "/dns/validator-0/udp/8081";
  v.voting_power = 10000;
  v.commission_rate = 200;
  v.next_epoch_stake = 3000;
  v.next_epoch_commission_rate = 300;
  v.staking_pool = FullPool(seed + 3);
  // The same bytes as the current protocol key, so a test can't tell the two apart by value.
  v.next_epoch_protocol_pubkey = BlsKeyBytes();
  v.next_epoch_network_pubkey = Filled(32, seed + 4);
  v.next_epoch_worker_pubkey = Filled(32, seed + 5);
  v.next_epoch_net_address = "/ip4/10.0.0.1/tcp/8080";
  v.next_epoch_p2p_address = "/ip4/10.0.0.1/udp/8084";
  v.next_epoch_primary_address = "/ip6/::1/udp/8081";
  v.proxy_address = "/dns/validator-0/tcp/8090/http";
  v.next_epoch_proxy_address = "/dns4/proxy.example/tcp/443/https";
  v.proof_of_possession = BlsSignatureBytes();
  v.next_epoch_proof_of_possession = BlsSignatureBytes();
  return v;
}

pv::Manifest FullManifest() {
  pv::MetadataV1 metadata{.checksum = Filled(32, 0x11), .size = 4096};
  // Upper-case letters in scheme and host, the default https port and a "./" segment each give URL
  // normalisation something to change.
  pv::ManifestV1 manifest{.url = "HTTPS://Models.Example:443/w/./1?x=1",
                          .metadata = pv::Metadata{.version = metadata}};
  return pv::Manifest{.version = manifest};
}

pv::PendingModelUpdate FullPendingUpdate() {
  // The commitments (0x21 to 0x23) and the epoch differ from those FullModel sets for the current
  // version, so mixing up the two sets shows. The manifest is the same in both.
  return {.manifest = FullManifest(),
          .weights_commitment = Filled(32, 0x21),
          .embedding_commitment = Filled(32, 0x22),
          .decryption_key_commitment = Filled(32, 0x23),
          .commit_epoch = 8};
}

// Only the owner and the pool id depend on the seed: FullModel(0x41) has an owner repeating 41 and
// a pool id repeating 42.
pv::Model FullModel(std::uint8_t seed) {
  pv::Model model;
  model.owner = "0x" + Hex64(seed);
  model.architecture_version = 1;
  model.manifest = FullManifest();
  model.weights_commitment = Filled(32, 0x0A);
  model.embedding_commitment = Filled(32, 0x0B);
  model.decryption_key_commitment = Filled(32, 0x0C);
  model.commit_epoch = 4;
  model.decryption_key = Filled(32, 0x0D);
  // Both numbers are exact in binary floating point, so no rounding enters a comparison.
  model.embedding = {0.5f, -1.0f};
  model.staking_pool = FullPool(seed + 1);
  model.commission_rate = 100;
  model.next_epoch_commission_rate = 150;
  model.pending_update = FullPendingUpdate();
  return model;
}

// No two integer parameters share a value, so a conversion that swaps two of them gives a visibly
// different record. The initial distance threshold, 0.5, lies between the minimum 0.25 and the
// maximum 2.0.
pv::SystemParameters FullParameters() {
  pv::SystemParameters p;
  p.epoch_duration_ms = 86400000;
  p.validator_reward_allocation_bps = 2;
  p.model_min_stake = 3;
  p.model_architecture_version = 4;
  p.model_reveal_slash_rate_bps = 5;
  p.model_tally_slash_rate_bps = 6;
  p.target_epoch_fee_collection = 7;
  p.base_fee = 8;
  p.write_object_fee = 9;
  p.value_fee_bps = 10;
  p.min_value_fee_bps = 11;
  p.max_value_fee_bps = 12;
  p.fee_adjustment_rate_bps = 13;
  p.target_models_per_target = 14;
  p.target_embedding_dim = 768;
  p.target_initial_distance_threshold = 0.5f;
  p.target_reward_allocation_bps = 17;
  p.target_hits_per_epoch = 18;
  p.target_hits_ema_decay_bps = 19;
  p.target_difficulty_adjustment_rate_bps = 20;
  p.target_max_distance_threshold = 2.0f;
  p.target_min_distance_threshold = 0.25f;
  p.target_initial_targets_per_epoch = 23;
  p.target_submitter_reward_share_bps = 24;
  p.target_model_reward_share_bps = 25;
  p.target_claimer_incentive_bps = 26;
  p.submission_bond_per_byte = 27;
  p.challenger_bond_per_byte = 28;
  p.max_submission_data_size = 30;
  return p;
}

pv::ModelRegistry FullRegistry() {
  pv::ModelRegistry registry;
  registry.active_models["0x" + Hex64(0x40)] = FullModel(0x41);
  registry.pending_models["0x" + Hex64(0x50)] = FullModel(0x51);
  // Ties the active model to its pool: FullModel(0x41) has pool id 0x41 + 1 = 0x42, and the model
  // is stored under 0x40.
  registry.staking_pool_mappings["0x" + Hex64(0x42)] = "0x" + Hex64(0x40);
  registry.inactive_models["0x" + Hex64(0x60)] = FullModel(0x61);
  registry.total_model_stake = 12345;
  registry.model_report_records["0x" + Hex64(0x40)] = {.reporters = {Hex64(0x02)}};
  return registry;
}

pv::TargetState FullTargetState() {
  return {.distance_threshold = 1.5f,
          .targets_generated_this_epoch = 31,
          .hits_this_epoch = 32,
          .hits_ema = 33,
          .reward_per_target = 34};
}

pv::SystemState FullState() {
  pv::SystemState state;
  state.epoch = 7;
  state.epoch_start_timestamp_ms = 1700000000000;
  state.protocol_version = 3;
  state.parameters = FullParameters();
  pv::ValidatorSet set;
  set.total_stake = 5000;
  set.validators = {FullValidator(0x01)};
  set.pending_validators = {FullValidator(0x10)};
  set.pending_removals = {0, 4};
  // The pool id is the one FullValidator(0x01) derives, 0x01 + 3 = 0x04. The key has the "0x"
  // prefix and the value is bare, so both spellings occur in one entry.
  set.staking_pool_mappings["0x" + Hex64(0x04)] = Hex64(0x01);
  set.inactive_validators["0x" + Hex64(0x20)] = FullValidator(0x20);
  set.at_risk_validators[Hex64(0x01)] = 2;
  state.validators = set;
  // One reporter is bare and the other prefixed, so a single set holds both spellings of an
  // address.
  state.validator_report_records[Hex64(0x01)] = {.reporters = {Hex64(0x10), "0x" + Hex64(0x02)}};
  state.emission_pool = pv::EmissionPool{.balance = 100, .emission_per_epoch = 10};
  state.model_registry = FullRegistry();
  state.target_state = FullTargetState();
  state.submission_report_records["not an address"] = {.reporters = {"nor this"}};
  state.safe_mode = true;
  state.safe_mode_accumulated_fees = 41;
  state.safe_mode_accumulated_emissions = 42;
  return state;
}

}  // namespace veln::rpc::utils::testing
