// The system state's Python form: key orders, the two address forms side by side, int-keyed
// exchange rates, ordered report sets, the default target state and the empty registry, and the
// optional values of validators and models.
#include "types/system_state/system_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/types/chain_samples.h"
#include "types/form/write.h"

namespace veln::types {
namespace {

using testing::Address;
using testing::Base58Of;
using testing::Filled32;
using testing::HexOf;
using testing::Id;

// A scalar is written as a tensor of shape [1] with the four bytes of 0.0f, which differs from the
// tensor with no elements below.
const std::string kScalarZero = "{'dtype': 0, 'bytes': [0, 0, 0, 0], 'shape': [1]}";
const std::string kEmptyTensor = "{'dtype': 0, 'bytes': [], 'shape': [0]}";

// Unwraps the parse result, so text must be a valid multiaddress.
Multiaddr Addr(const char* text) { return Multiaddr::from_str(text).value(); }

// Builds the expected text for parameters that were not set. kNames must follow the order in which
// the fields are written, because the whole text is compared.
std::string ParametersText() {
  static const char* const kNames[] = {"epoch_duration_ms",
                                       "validator_reward_allocation_bps",
                                       "model_min_stake",
                                       "model_architecture_version",
                                       "model_reveal_slash_rate_bps",
                                       "model_tally_slash_rate_bps",
                                       "target_epoch_fee_collection",
                                       "base_fee",
                                       "write_object_fee",
                                       "value_fee_bps",
                                       "min_value_fee_bps",
                                       "max_value_fee_bps",
                                       "fee_adjustment_rate_bps",
                                       "target_models_per_target",
                                       "target_embedding_dim",
                                       "target_initial_distance_threshold",
                                       "target_reward_allocation_bps",
                                       "target_hits_per_epoch",
                                       "target_hits_ema_decay_bps",
                                       "target_difficulty_adjustment_rate_bps",
                                       "target_max_distance_threshold",
                                       "target_min_distance_threshold",
                                       "target_initial_targets_per_epoch",
                                       "target_submitter_reward_share_bps",
                                       "target_model_reward_share_bps",
                                       "target_claimer_incentive_bps",
                                       "submission_bond_per_byte",
                                       "max_submission_data_size"};
  std::string text = "{";
  for (const char* name : kNames) {
    const std::string key = name;
    // The text starts as a lone brace, so a size above 1 means that a key is already in and needs
    // a comma before the next.
    text += (text.size() > 1 ? ", '" : "'") + key + "': ";
    // Three names end this way, the initial, the maximum and the minimum threshold; they are
    // tensors and start out empty, while the other parameters are numbers and start at 0.
    text += key.ends_with("_distance_threshold") ? kEmptyTensor : "0";
  }
  return text + "}";
}

// Fields not assigned here show their defaults. The threshold of the target state defaults to a
// scalar zero, unlike the thresholds in the parameters, which default to empty tensors.
TEST(SystemState, EmptyRegistryAndDefaultTargetState) {
  SystemStateV1 state;
  state.epoch = 5;
  state.protocol_version = 2;
  state.epoch_start_timestamp_ms = 1700000000000;
  state.safe_mode = true;
  state.emission_pool = {100, 10};
  const std::string expected =
      "{'epoch': 5, 'protocol_version': 2, 'validators': {'total_stake': 0, 'validators': [], "
      "'pending_validators': [], 'pending_removals': [], 'staking_pool_mappings': {}, "
      "'inactive_validators': {}, 'at_risk_validators': {}}, 'parameters': " +
      ParametersText() +
      ", 'epoch_start_timestamp_ms': 1700000000000, 'validator_report_records': {}, "
      "'model_registry': {'active_models': {}, 'pending_models': {}, 'staking_pool_mappings': {}, "
      "'inactive_models': {}, 'total_model_stake': 0, 'model_report_records': {}}, "
      "'emission_pool': {'balance': 100, 'emission_per_epoch': 10}, 'target_state': "
      "{'distance_threshold': " +
      kScalarZero +
      ", 'targets_generated_this_epoch': 0, "
      "'hits_this_epoch': 0, 'hits_ema': 0, 'reward_per_target': 0}, 'safe_mode': True, "
      "'safe_mode_accumulated_fees': 0, 'safe_mode_accumulated_emissions': 0}";
  EXPECT_EQ(form::ToText(state), expected);
  // The versioned state adds one layer, a dictionary with the kind's name as its key, around the
  // same text.
  EXPECT_EQ(form::ToText(SystemState(record::NewtypeKind<"V1", SystemStateV1>{state})),
            "{'V1': " + expected + "}");
}

// Two fields are set and the rest keep their defaults, which keeps the expected texts short. The
// validator and model tests below reuse form::ToText of this pool, and the next test is the one
// that spells it out.
StakingPool Pool(std::uint8_t id) {
  StakingPool pool;
  pool.id = Id(id);
  pool.veln_balance = 1000;
  return pool;
}

TEST(SystemState, StakingPoolOptionalEpochsAndRatesByEpoch) {
  StakingPool pool = Pool(0x02);
  EXPECT_EQ(form::ToText(pool),
            "{'id': '0x" + HexOf(0x02) +
                "', 'activation_epoch': None, 'deactivation_epoch': None, "
                "'veln_balance': 1000, 'rewards_pool': 0, 'pool_token_balance': 0, "
                "'exchange_rates': {}, 'pending_stake': 0, 'pending_total_veln_withdraw': 0, "
                "'pending_pool_token_withdraw': 0}");
  pool.activation_epoch = 1;
  // Zero is a value here and must show as 0, not as None.
  pool.deactivation_epoch = 0;
  // Put in as 10 and then 2, the epochs come out as 2 and then 10, in order of number; sorted as
  // text, 10 would come first.
  pool.exchange_rates[10] = {7, 5};
  pool.exchange_rates[2] = {1, 1};
  EXPECT_EQ(form::ToText(pool),
            "{'id': '0x" + HexOf(0x02) +
                "', 'activation_epoch': 1, 'deactivation_epoch': 0, "
                "'veln_balance': 1000, 'rewards_pool': 0, 'pool_token_balance': 0, "
                "'exchange_rates': {2: {'veln_amount': 1, 'pool_token_amount': 1}, "
                "10: {'veln_amount': 7, 'pool_token_amount': 5}}, 'pending_stake': 0, "
                "'pending_total_veln_withdraw': 0, 'pending_pool_token_withdraw': 0}");
}

TEST(SystemState, ValidatorAddressesKeysAndAnnouncedValues) {
  Validator validator;
  // A reference, so the lines below fill in the validator's own metadata.
  ValidatorMetadata& m = validator.metadata;
  m.veln_address = Address(0x01);
  m.net_address = Addr("/ip4/127.0.0.1/tcp/8080");
  m.p2p_address = Addr("/ip4/127.0.0.1/udp/8084");
  m.primary_address = Addr("/dns/validator-0/udp/8081");
  m.proxy_address = Addr("/dns/validator-0/tcp/8090/http");
  // Two of the next-epoch values are set and the others left empty, so the expected text has both
  // written values and None.
  m.next_epoch_network_pubkey = NetworkPublicKey(NetworkPublicKey::Bytes{9});
  m.next_epoch_p2p_address = Addr("/ip4/10.0.0.1/udp/9000");
  validator.voting_power = 10000;
  validator.staking_pool = Pool(0x02);
  validator.commission_rate = 200;

  // Keys and signatures are printed in base64, and those left unset as zero bytes of their full
  // length, 96, 32 or 48.
  const std::string zero32 = Base64Encode(Bytes32{});
  const std::string zero96 = Base64Encode(BlsPublicKey::Bytes{});
  const std::string zero48 = Base64Encode(BlsSignature::Bytes{});
  const std::string metadata =
      "{'veln_address': '" + HexOf(0x01) + "', 'protocol_pubkey': '" + zero96 +
      "', 'network_pubkey': '" + zero32 + "', 'worker_pubkey': '" + zero32 +
      "', 'net_address': '/ip4/127.0.0.1/tcp/8080', 'p2p_address': '/ip4/127.0.0.1/udp/8084', "
      "'primary_address': '/dns/validator-0/udp/8081', "
      "'proxy_address': '/dns/validator-0/tcp/8090/http', 'proof_of_possession': '" +
      zero48 + "', 'next_epoch_protocol_pubkey': None, 'next_epoch_network_pubkey': '" +
      Base64Encode(NetworkPublicKey::Bytes{9}) +
      "', 'next_epoch_net_address': None, 'next_epoch_p2p_address': '/ip4/10.0.0.1/udp/9000', "
      "'next_epoch_primary_address': None, 'next_epoch_worker_pubkey': None, "
      "'next_epoch_proof_of_possession': None, 'next_epoch_proxy_address': None}";
  // Kept apart because the set below prints this validator twice, in the active list and among the
  // inactive ones.
  const std::string validator_text =
      "{'metadata': " + metadata +
      ", 'voting_power': 10000, 'staking_pool': " + form::ToText(Pool(0x02)) +
      ", 'commission_rate': 200, 'next_epoch_stake': 0, "
      "'next_epoch_commission_rate': 0}";
  EXPECT_EQ(form::ToText(validator), validator_text);

  ValidatorSet set;
  set.total_stake = 1000;
  // A copy is taken here, so the validator has to be complete by now.
  set.validators = {validator};
  set.pending_removals = {0, 3};
  // This one map shows both address forms: the pool's object ID as key carries 0x and the
  // validator's address as value does not.
  set.staking_pool_mappings[Id(0x02)] = Address(0x01);
  set.inactive_validators[Id(0x06)] = validator;
  set.at_risk_validators[Address(0x01)] = 2;
  EXPECT_EQ(form::ToText(set), "{'total_stake': 1000, 'validators': [" + validator_text +
                                   "], 'pending_validators': [], 'pending_removals': [0, 3], "
                                   "'staking_pool_mappings': {'0x" +
                                   HexOf(0x02) + "': '" + HexOf(0x01) +
                                   "'}, 'inactive_validators': {'0x" + HexOf(0x06) +
                                   "': " + validator_text + "}, 'at_risk_validators': {'" +
                                   HexOf(0x01) + "': 2}}");
}

TEST(SystemState, ReportRecordsAreOrderedListsOfBareAddresses) {
  SystemStateV1 state;
  // The addresses go in as 5, 4 and come out as 4, 5, so the order is that of the set and not of
  // insertion.
  state.validator_report_records[Address(0x03)] = {Address(0x05), Address(0x04)};
  // Model IDs carry 0x as keys, while the reporters are bare addresses as in the validator
  // records.
  state.model_registry.model_report_records[Id(0x07)] = {Address(0x09), Address(0x08)};
  const std::string text = form::ToText(state);
  // Looks for a fragment, as the full text of a state is compared in the first test. The closing
  // ]} in it shows that the map has no second entry.
  EXPECT_NE(text.find("'validator_report_records': {'" + HexOf(0x03) + "': ['" + HexOf(0x04) +
                      "', '" + HexOf(0x05) + "']}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("'model_report_records': {'0x" + HexOf(0x07) + "': ['" + HexOf(0x08) +
                      "', '" + HexOf(0x09) + "']}"),
            std::string::npos)
      << text;
}

TEST(SystemState, ModelsBeforeAndAfterRevealing) {
  // Taken from the writer itself, so this test checks where the manifest stands and not what is in
  // it.
  const std::string manifest = form::ToText(testing::SampleManifest());
  ModelV1 model;
  model.owner = Address(0x01);
  model.architecture_version = 1;
  model.manifest = testing::SampleManifest();
  model.weights_commitment = Filled32<ModelWeightsCommitment>(0x0A);
  model.embedding_commitment = Filled32<EmbeddingCommitment>(0x0B);
  model.decryption_key_commitment = Filled32<DecryptionKeyCommitment>(0x0C);
  model.commit_epoch = 4;
  model.staking_pool = Pool(0x02);
  // Commitments are printed in Base58. The text is used again for the pending update, which is
  // given the same three commitments.
  const std::string commitments = "'weights_commitment': '" + Base58Of(0x0A) +
                                  "', 'embedding_commitment': '" + Base58Of(0x0B) +
                                  "', 'decryption_key_commitment': '" + Base58Of(0x0C) + "'";
  // head and tail surround decryption_key and embedding, and pending_update closes the text; these
  // three are what changes between the two comparisons.
  const std::string head = "{'owner': '" + HexOf(0x01) +
                           "', 'architecture_version': 1, 'manifest': " + manifest + ", " +
                           commitments + ", 'commit_epoch': 4, ";
  const std::string tail = ", 'staking_pool': " + form::ToText(Pool(0x02)) +
                           ", 'commission_rate': 0, 'next_epoch_commission_rate': 0, ";
  EXPECT_EQ(form::ToText(model),
            head + "'decryption_key': None, 'embedding': None" + tail + "'pending_update': None}");

  model.decryption_key = Filled32<DecryptionKey>(0x0D);
  // 1.0f is 0x3f800000, so its little-endian bytes read 0, 0, 128, 63 in decimal.
  model.embedding = testing::Tensor({1.0f});
  // The closing 5 is the update's own commit epoch, set apart from the model's 4 so that a mix-up
  // would show.
  model.pending_update =
      PendingModelUpdate{testing::SampleManifest(), model.weights_commitment,
                         model.embedding_commitment, model.decryption_key_commitment, 5};
  const std::string revealed = head + "'decryption_key': '" + Base58Of(0x0D) +
                               "', 'embedding': {'dtype': 0, 'bytes': [0, 0, 128, 63], "
                               "'shape': [1]}" +
                               tail + "'pending_update': {'manifest': " + manifest + ", " +
                               commitments + ", 'commit_epoch': 5}}";
  EXPECT_EQ(form::ToText(model), revealed);

  ModelRegistry registry;
  registry.active_models[Id(0x21)] = model;
  // Maps a pool to its model, and since both are object IDs, both sides carry 0x, unlike the
  // validator mapping.
  registry.staking_pool_mappings[Id(0x02)] = Id(0x21);
  registry.total_model_stake = 1000;
  EXPECT_EQ(form::ToText(registry), "{'active_models': {'0x" + HexOf(0x21) + "': " + revealed +
                                        "}, 'pending_models': {}, 'staking_pool_mappings': {'0x" +
                                        HexOf(0x02) + "': '0x" + HexOf(0x21) +
                                        "'}, 'inactive_models': {}, 'total_model_stake': 1000, "
                                        "'model_report_records': {}}");
}

}  // namespace
}  // namespace veln::types
