// The node's SystemState message into the domain system state: a complete message against the
// Python form of the record it becomes, every required field taken away in turn, every value that
// does not parse, and the defaults, orders and key forms the conversion decides.
#include "rpc/utils/into_domain/system_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/encoding/base64.h"
#include "tests/rpc/utils/system_state_messages.h"
#include "types/form/write.h"

namespace veln::rpc::utils {
namespace {

namespace pv = proto::veln;
using testing::BlsKeyBytes;
using testing::BlsSignatureBytes;
using testing::Filled;
using testing::FullState;
using testing::Hex64;

// The outcome of converting a state: its Python form, or the error text prefixed with "error: ".
std::string Outcome(const pv::SystemState& message) {
  // Both results become text, so one string comparison covers either, and an unexpected error
  // shows its message in the test output instead of a bare failure.
  auto state = try_from(message);
  if (!state.ok()) return "error: " + state.error().message();
  return types::form::ToText(*state);
}

// Success gives the fixed word "converted", which lets the tables below list accepted and rejected
// inputs in the same form.
std::string ErrorOf(const pv::SystemState& message) {
  auto state = try_from(message);
  return state.ok() ? "converted" : state.error().message();
}

// ---- The expected Python form of FullState(), written from the record layout ----

std::string Q(const std::string& text) { return "'" + text + "'"; }
// All 32 bytes get the same value, so one small number identifies a digest in the expected text
// and two different numbers cannot give equal digests.
std::string Base58Of(std::uint8_t byte) {
  types::Bytes32 bytes{};
  bytes.fill(byte);
  return types::Digest(bytes).to_base58();
}
std::string Base64Of(const proto::Bytes& bytes) { return Base64Encode(bytes); }

// Builds the expected form of a one-dimensional tensor, whose values appear as raw bytes and not
// as numbers. The bytes are copied in the host's memory order: on a little-endian machine 0.5f is
// 0, 0, 0, 63 and -1.0f is 0, 0, 128, 191, so the pair gives eight bytes and the shape [2].
std::string TensorText(const std::vector<float>& values) {
  std::string bytes;
  for (float value : values) {
    unsigned char raw[4];
    // Copying the memory reads the float's bytes without breaking the aliasing rules, as a cast to
    // an integer pointer would.
    std::memcpy(raw, &value, 4);
    for (unsigned char b : raw) bytes += (bytes.empty() ? "" : ", ") + std::to_string(b);
  }
  return "{'dtype': 0, 'bytes': [" + bytes + "], 'shape': [" + std::to_string(values.size()) + "]}";
}

// The pool's `id` is written with "0x", unlike the addresses in the validator and model texts. The
// rates stand in numeric order, 2 before 10, where an order by text would put "10" first.
std::string PoolText(std::uint8_t id) {
  return "{'id': '0x" + Hex64(id) +
         "', 'activation_epoch': 1, 'deactivation_epoch': 9, 'veln_balance': 1000, "
         "'rewards_pool': 20, 'pool_token_balance': 900, 'exchange_rates': {2: {'veln_amount': 1, "
         "'pool_token_amount': 1}, 10: {'veln_amount': 11, 'pool_token_amount': 10}}, "
         "'pending_stake': 5, 'pending_total_veln_withdraw': 6, 'pending_pool_token_withdraw': 7}";
}

// One seed yields every distinguishable value of a validator: the address is the seed, the pool ID
// is seed + 3, and the Ed25519-sized keys are filled with seed + 1, + 2, + 4 and + 5. A swap of
// the current and next keys, or of network and worker keys, therefore changes the text. The BLS
// key and the proof of possession are the same for each seed, as they must be real curve points
// and cannot be made by filling bytes.
std::string ValidatorText(std::uint8_t seed) {
  const std::string bls = Q(Base64Of(BlsKeyBytes()));
  const std::string pop = Q(Base64Of(BlsSignatureBytes()));
  auto ed = [&](int offset) { return Q(Base64Of(Filled(32, seed + offset))); };
  return "{'metadata': {'veln_address': " + Q(Hex64(seed)) + ", 'protocol_pubkey': " + bls +
         ", 'network_pubkey': " + ed(1) + ", 'worker_pubkey': " + ed(2) +
         ", 'net_address': '/ip4/127.0.0.1/tcp/8080', 'p2p_address': '/ip4/127.0.0.1/udp/8084', "
         "'primary_address': '/dns/validator-0/udp/8081', "
         "'proxy_address': '/dns/validator-0/tcp/8090/http', 'proof_of_possession': " +
         pop + ", 'next_epoch_protocol_pubkey': " + bls +
         ", 'next_epoch_network_pubkey': " + ed(4) +
         ", 'next_epoch_net_address': '/ip4/10.0.0.1/tcp/8080', "
         "'next_epoch_p2p_address': '/ip4/10.0.0.1/udp/8084', "
         "'next_epoch_primary_address': '/ip6/::1/udp/8081', 'next_epoch_worker_pubkey': " +
         ed(5) + ", 'next_epoch_proof_of_possession': " + pop +
         ", 'next_epoch_proxy_address': '/dns4/proxy.example/tcp/443/https'}, "
         "'voting_power': 10000, 'staking_pool': " +
         PoolText(seed + 3) +
         ", 'commission_rate': 200, 'next_epoch_stake': 3000, 'next_epoch_commission_rate': 300}";
}

// The two nested 'V1' keys belong to two separate versioned types, the manifest and the metadata
// inside it. Since both the current manifest and the pending update use this text, it must agree
// with the one manifest in the shared messages.
const std::string kManifestText =
    "{'V1': {'url': 'https://models.example/w/1?x=1', 'metadata': "
    "{'V1': {'checksum': '" +
    Base58Of(0x11) + "', 'size': 4096}}}}";

// The seed gives the owner, and seed + 1 gives the staking pool: ModelText(0x41) has the owner
// 0x41 and the pool 0x42. The commitments are filled with a different byte each, and those of the
// pending update differ again from the current ones, so a value taken from the wrong place shows
// up.
std::string ModelText(std::uint8_t seed) {
  return "{'owner': " + Q(Hex64(seed)) +
         ", 'architecture_version': 1, 'manifest': " + kManifestText +
         ", 'weights_commitment': " + Q(Base58Of(0x0A)) +
         ", 'embedding_commitment': " + Q(Base58Of(0x0B)) +
         ", 'decryption_key_commitment': " + Q(Base58Of(0x0C)) +
         ", 'commit_epoch': 4, 'decryption_key': " + Q(Base58Of(0x0D)) +
         ", 'embedding': " + TensorText({0.5f, -1.0f}) + ", 'staking_pool': " + PoolText(seed + 1) +
         ", 'commission_rate': 100, 'next_epoch_commission_rate': 150, 'pending_update': "
         "{'manifest': " +
         kManifestText + ", 'weights_commitment': " + Q(Base58Of(0x21)) +
         ", 'embedding_commitment': " + Q(Base58Of(0x22)) +
         ", 'decryption_key_commitment': " + Q(Base58Of(0x23)) + ", 'commit_epoch': 8}}";
}

// Neighbouring numbers differ so that two exchanged parameters cannot go unseen. The three
// distance thresholds become tensors of one element, with the maximum before the minimum. The
// message's `challenger_bond_per_byte` has no entry here, because the record does not carry it.
std::string ParametersText() {
  return "{'epoch_duration_ms': 86400000, 'validator_reward_allocation_bps': 2, "
         "'model_min_stake': 3, 'model_architecture_version': 4, "
         "'model_reveal_slash_rate_bps': 5, 'model_tally_slash_rate_bps': 6, "
         "'target_epoch_fee_collection': 7, 'base_fee': 8, 'write_object_fee': 9, "
         "'value_fee_bps': 10, 'min_value_fee_bps': 11, 'max_value_fee_bps': 12, "
         "'fee_adjustment_rate_bps': 13, 'target_models_per_target': 14, "
         "'target_embedding_dim': 768, 'target_initial_distance_threshold': " +
         TensorText({0.5f}) +
         ", 'target_reward_allocation_bps': 17, 'target_hits_per_epoch': 18, "
         "'target_hits_ema_decay_bps': 19, 'target_difficulty_adjustment_rate_bps': 20, "
         "'target_max_distance_threshold': " +
         TensorText({2.0f}) + ", 'target_min_distance_threshold': " + TensorText({0.25f}) +
         ", 'target_initial_targets_per_epoch': 23, 'target_submitter_reward_share_bps': 24, "
         "'target_model_reward_share_bps': 25, 'target_claimer_incentive_bps': 26, "
         "'submission_bond_per_byte': 27, 'max_submission_data_size': 30}";
}

// The pool mapping leads from 0x42, the pool of the active model, back to that model's ID 0x40.
// Model and pool IDs carry "0x" both as keys and as values, while the reporter in the last list is
// an address and does not.
std::string RegistryText() {
  return "{'active_models': {'0x" + Hex64(0x40) + "': " + ModelText(0x41) +
         "}, 'pending_models': {'0x" + Hex64(0x50) + "': " + ModelText(0x51) +
         "}, 'staking_pool_mappings': {'0x" + Hex64(0x42) + "': '0x" + Hex64(0x40) +
         "'}, 'inactive_models': {'0x" + Hex64(0x60) + "': " + ModelText(0x61) +
         "}, 'total_model_stake': 12345, 'model_report_records': {'0x" + Hex64(0x40) + "': [" +
         Q(Hex64(0x02)) + "]}}";
}

// Validator 0x01 has the pool 0x04, which the mapping leads back to its address. The inactive
// validator is stored under 0x20 although its own pool ID is 0x23, so the conversion must keep the
// map key as given and not derive it from the validator. The message's `submission_report_records`
// does not appear, as the record has no place for it.
std::string FullStateText() {
  return "{'V1': {'epoch': 7, 'protocol_version': 3, 'validators': {'total_stake': 5000, "
         "'validators': [" +
         ValidatorText(0x01) + "], 'pending_validators': [" + ValidatorText(0x10) +
         "], 'pending_removals': [0, 4], 'staking_pool_mappings': {'0x" + Hex64(0x04) +
         "': " + Q(Hex64(0x01)) + "}, 'inactive_validators': {'0x" + Hex64(0x20) +
         "': " + ValidatorText(0x20) + "}, 'at_risk_validators': {" + Q(Hex64(0x01)) +
         ": 2}}, 'parameters': " + ParametersText() +
         ", 'epoch_start_timestamp_ms': 1700000000000, 'validator_report_records': {" +
         Q(Hex64(0x01)) + ": [" + Q(Hex64(0x02)) + ", " + Q(Hex64(0x10)) +
         "]}, 'model_registry': " + RegistryText() +
         ", 'emission_pool': {'balance': 100, 'emission_per_epoch': 10}, 'target_state': "
         "{'distance_threshold': " +
         TensorText({1.5f}) +
         ", 'targets_generated_this_epoch': 31, 'hits_this_epoch': 32, 'hits_ema': 33, "
         "'reward_per_target': 34}, 'safe_mode': True, 'safe_mode_accumulated_fees': 41, "
         "'safe_mode_accumulated_emissions': 42}}";
}

// Comparing the whole text catches a dropped, swapped or misplaced value in one step. The later
// tests start from the same message and change a single thing, so when this one fails their
// results say little.
TEST(SystemStateConversion, CompleteMessageBecomesTheRecord) {
  EXPECT_EQ(Outcome(FullState()), FullStateText());
}

// ---- Each field of each message taken away in turn ----

// Where a message sits inside FullState().
template <class M>
using Reach = std::function<M&(pv::SystemState&)>;

// Clears each field of the message at `reach` in turn (an optional becomes absent, a list or map
// empty, a oneof unset) and returns "{field}: {error text or 'converted'}" per field.
template <class M>
std::vector<std::string> EachFieldAbsent(const Reach<M>& reach) {
  // Each round starts from a new FullState(), so only one field is absent at a time and an earlier
  // removal cannot hide the error of a later one. The outcomes follow the order of M::Fields(),
  // the same order Expected() uses, which lets the two lists be compared element by element.
  std::vector<std::string> outcomes;
  std::apply(
      [&](const auto&... field) {
        auto clear = [&](const auto& f) {
          pv::SystemState state = FullState();
          // `decltype(f)` is a reference type, which has no members to name, so it is decayed
          // first. `reach` must return a reference into the state it is given: with a copy the
          // clearing would be lost and each field would appear to convert.
          auto& member = reach(state).*(std::decay_t<decltype(f)>::kMember);
          member = {};
          outcomes.push_back(std::string(f.name) + ": " + ErrorOf(state));
        };
        (clear(field), ...);
      },
      M::Fields());
  return outcomes;
}

// The expected outcomes: "Missing {field}" for every field but those in `converts`.
template <class M>
std::vector<std::string> Expected(const std::set<std::string>& converts,
                                  const std::map<std::string, std::string>& texts = {}) {
  // A name found in `texts` takes that text even if it is also in `converts`. Because the names
  // come from M::Fields(), a field newly added to a message is expected to be required until a
  // test lists it, so it cannot slip in unnoticed.
  std::vector<std::string> expected;
  std::apply(
      [&](const auto&... field) {
        auto expect = [&](std::string name) {
          if (texts.contains(name)) {
            expected.push_back(name + ": " + texts.at(name));
          } else {
            expected.push_back(name + ": " +
                               (converts.contains(name) ? "converted" : "Missing " + name));
          }
        };
        (expect(std::string(field.name)), ...);
      },
      M::Fields());
  return expected;
}

// Of the fields accepted when absent, `model_registry` and `target_state` get a default record,
// and the safe mode values become false and zero. `submission_report_records` is accepted too, but
// leaves no trace in the converted record.
TEST(SystemStateConversion, StateFieldsRequiredOrDefaulted) {
  EXPECT_EQ(
      EachFieldAbsent<pv::SystemState>([](pv::SystemState& s) -> pv::SystemState& { return s; }),
      Expected<pv::SystemState>({"validator_report_records", "model_registry", "target_state",
                                 "submission_report_records", "safe_mode",
                                 "safe_mode_accumulated_fees", "safe_mode_accumulated_emissions"}));
}

TEST(SystemStateConversion, AllParametersButTheChallengerBondRequired) {
  // Dereferencing `parameters` relies on FullState() having set it. The same holds for the other
  // nested messages reached in these tests.
  EXPECT_EQ(EachFieldAbsent<pv::SystemParameters>(
                [](pv::SystemState& s) -> pv::SystemParameters& { return *s.parameters; }),
            Expected<pv::SystemParameters>({"challenger_bond_per_byte"}));
}

// Only `total_stake` is reported as missing. The lists and maps cannot be required, because
// protobuf does not distinguish an empty repeated or map field from an absent one.
TEST(SystemStateConversion, ValidatorSetFieldsRequiredOrEmpty) {
  EXPECT_EQ(EachFieldAbsent<pv::ValidatorSet>(
                [](pv::SystemState& s) -> pv::ValidatorSet& { return *s.validators; }),
            Expected<pv::ValidatorSet>({"validators", "pending_validators", "pending_removals",
                                        "staking_pool_mappings", "inactive_validators",
                                        "at_risk_validators"}));
}

// The validator fields that may be absent. `proxy_address` is a current value but belongs here as
// well, since its absence gives an empty address. `next_epoch_stake` and
// `next_epoch_commission_rate` are left out on purpose: despite their prefix they are required.
const std::set<std::string> kAnnouncedValues = {"next_epoch_protocol_pubkey",
                                                "next_epoch_network_pubkey",
                                                "next_epoch_worker_pubkey",
                                                "next_epoch_net_address",
                                                "next_epoch_p2p_address",
                                                "next_epoch_primary_address",
                                                "proxy_address",
                                                "next_epoch_proxy_address",
                                                "next_epoch_proof_of_possession"};

// Active, pending and inactive validators must obey the same rules, so the same expectation is
// applied to each place a validator can stand in.
TEST(SystemStateConversion, ValidatorFieldsRequiredOrOptionalWherever) {
  const std::vector<Reach<pv::Validator>> places = {
      [](pv::SystemState& s) -> pv::Validator& { return s.validators->validators[0]; },
      [](pv::SystemState& s) -> pv::Validator& { return s.validators->pending_validators[0]; },
      [](pv::SystemState& s) -> pv::Validator& {
        // The full state has one inactive validator, so the first map entry is the one meant and
        // its key need not be repeated here.
        return s.validators->inactive_validators.begin()->second;
      }};
  for (const auto& place : places) {
    EXPECT_EQ(EachFieldAbsent<pv::Validator>(place), Expected<pv::Validator>(kAnnouncedValues));
  }
}

// Pools of validators and of models are checked against the same set. The two epochs may be absent
// because a pool need not have been activated or deactivated, and the rates may be empty.
TEST(SystemStateConversion, StakingPoolFieldsOfValidatorsAndModels) {
  const std::set<std::string> optional = {"activation_epoch", "deactivation_epoch",
                                          "exchange_rates"};
  EXPECT_EQ(EachFieldAbsent<pv::StakingPool>([](pv::SystemState& s) -> pv::StakingPool& {
              return *s.validators->validators[0].staking_pool;
            }),
            Expected<pv::StakingPool>(optional));
  EXPECT_EQ(EachFieldAbsent<pv::StakingPool>([](pv::SystemState& s) -> pv::StakingPool& {
              return *s.model_registry->pending_models.begin()->second.staking_pool;
            }),
            Expected<pv::StakingPool>(optional));
  EXPECT_EQ(EachFieldAbsent<pv::PoolTokenExchangeRate>(
                [](pv::SystemState& s) -> pv::PoolTokenExchangeRate& {
                  // `at` reaches the existing rate for epoch 10 and throws if the shared message
                  // loses it. Indexing would insert an empty rate instead, and the test would then
                  // examine that one.
                  return s.validators->validators[0].staking_pool->exchange_rates.at(10);
                }),
            Expected<pv::PoolTokenExchangeRate>({}));
}

// The empty sets mean that no field may be absent. For the target state this holds only once the
// message itself is present, since the state may come without one.
TEST(SystemStateConversion, EmissionPoolAndTargetStateFields) {
  EXPECT_EQ(EachFieldAbsent<pv::EmissionPool>(
                [](pv::SystemState& s) -> pv::EmissionPool& { return *s.emission_pool; }),
            Expected<pv::EmissionPool>({}));
  EXPECT_EQ(EachFieldAbsent<pv::TargetState>(
                [](pv::SystemState& s) -> pv::TargetState& { return *s.target_state; }),
            Expected<pv::TargetState>({}));
}

// `total_model_stake` is the one registry field whose absence is an error; the others are maps. It
// stays required even when every map is empty.
TEST(SystemStateConversion, RegistryModelAndPendingUpdateFields) {
  EXPECT_EQ(EachFieldAbsent<pv::ModelRegistry>(
                [](pv::SystemState& s) -> pv::ModelRegistry& { return *s.model_registry; }),
            Expected<pv::ModelRegistry>({"active_models", "pending_models", "staking_pool_mappings",
                                         "inactive_models", "model_report_records"}));
  // The three maps hold the same message type, and a pending or inactive model gets no relief: an
  // owner, a manifest and the commitments are needed in each.
  const std::vector<Reach<pv::Model>> places = {
      [](pv::SystemState& s) -> pv::Model& {
        return s.model_registry->active_models.begin()->second;
      },
      [](pv::SystemState& s) -> pv::Model& {
        return s.model_registry->pending_models.begin()->second;
      },
      [](pv::SystemState& s) -> pv::Model& {
        return s.model_registry->inactive_models.begin()->second;
      }};
  for (const auto& place : places) {
    EXPECT_EQ(EachFieldAbsent<pv::Model>(place),
              Expected<pv::Model>({"decryption_key", "embedding", "pending_update"}));
  }
  // A pending update may be absent from its model as a whole, but once present it must be
  // complete.
  EXPECT_EQ(
      EachFieldAbsent<pv::PendingModelUpdate>([](pv::SystemState& s) -> pv::PendingModelUpdate& {
        return *s.model_registry->active_models.begin()->second.pending_update;
      }),
      Expected<pv::PendingModelUpdate>({}));
}

// The manifest's own error reaches the state as its display text.
TEST(SystemStateConversion, ManifestAndMetadataFieldsAsConversionErrors) {
  // The manifest has its own error type, whose display text names the field and a reason. That is
  // why the cases below give explicit texts instead of relying on "Missing {field}".
  const std::string prefix = "error converting from protobuf: field: ";
  // Walks through the oneof to the V1 message. `std::get` throws if the shared manifest ever holds
  // another alternative, so the tests cannot quietly examine the wrong one.
  auto manifest_v1 = [](pv::SystemState& s) -> pv::ManifestV1& {
    return std::get<pv::ManifestV1>(
        s.model_registry->active_models.begin()->second.manifest->version);
  };
  EXPECT_EQ(
      EachFieldAbsent<pv::ManifestV1>(manifest_v1),
      Expected<pv::ManifestV1>({}, {{"url", prefix + "url reason: FIELD_MISSING"},
                                    {"metadata", prefix + "metadata reason: FIELD_MISSING"}}));
  // An unset oneof is reported as "manifest version" and not by its member name "version", so the
  // text cannot be built from the field name.
  EXPECT_EQ(
      EachFieldAbsent<pv::Manifest>([](pv::SystemState& s) -> pv::Manifest& {
        return *s.model_registry->active_models.begin()->second.manifest;
      }),
      Expected<pv::Manifest>({}, {{"version", prefix + "manifest version reason: FIELD_MISSING"}}));

  // An error inside the metadata is wrapped once more by the manifest: the outer error blames
  // `metadata` as invalid and carries the full inner text as its description. A missing checksum
  // thus reads "... field: metadata reason: FIELD_INVALID description: error converting from
  // protobuf: field: checksum reason: FIELD_MISSING".
  const std::string metadata = prefix + "metadata reason: FIELD_INVALID description: " + prefix;
  EXPECT_EQ(EachFieldAbsent<pv::MetadataV1>([&](pv::SystemState& s) -> pv::MetadataV1& {
              return std::get<pv::MetadataV1>(manifest_v1(s).metadata->version);
            }),
            Expected<pv::MetadataV1>({}, {{"checksum", metadata + "checksum reason: FIELD_MISSING"},
                                          {"size", metadata + "size reason: FIELD_MISSING"}}));
  // The unset version of the metadata is wrapped in the same way. A metadata message that is
  // absent altogether is instead reported directly as FIELD_MISSING, as the ManifestV1 case above
  // shows.
  EXPECT_EQ(EachFieldAbsent<pv::Metadata>(
                [&](pv::SystemState& s) -> pv::Metadata& { return *manifest_v1(s).metadata; }),
            Expected<pv::Metadata>(
                {}, {{"version", metadata + "metadata version reason: FIELD_MISSING"}}));
}

// ---- The order in which required fields are checked ----

// Clears every field of the message at `reach`, then converts again and again, each time putting
// back the field the error names, and returns the names in the order they were reported.
template <class M>
std::vector<std::string> MissingInOrder(const Reach<M>& reach) {
  // `full` stays untouched as the source from which fields are restored, while `state` is emptied
  // and filled up again step by step.
  pv::SystemState full = FullState();
  pv::SystemState state = full;
  std::apply(
      [&](const auto&... f) { ((reach(state).*(std::decay_t<decltype(f)>::kMember) = {}), ...); },
      M::Fields());
  std::vector<std::string> names;
  // Each pass exposes the next check: with the target state emptied, the first error names
  // `distance_threshold`; after that is restored the error names `targets_generated_this_epoch`,
  // and so on. The loop ends when the state converts or fails with another kind of error. Optional
  // fields are never named and so stay cleared.
  for (std::string error = ErrorOf(state); error.starts_with("Missing "); error = ErrorOf(state)) {
    // "Missing " has 8 characters, so the rest of the text is the field name.
    const std::string name = error.substr(8);
    // The name is recorded before the search, so a name that belongs to some other message still
    // appears in the list and makes the comparison fail.
    names.push_back(name);
    bool restored = false;
    std::apply(
        [&](const auto&... f) {
          auto restore = [&](const auto& field) {
            // The member pointer is taken from the field's type, where it is a constant, and the
            // same pointer then selects the member in both states.
            constexpr auto member = std::decay_t<decltype(field)>::kMember;
            if (field.name != name) return;
            reach(state).*member = reach(full).*member;
            restored = true;
          };
          (restore(f), ...);
        },
        M::Fields());
    // Without a restored field the next conversion would give the same error again and the loop
    // would not end.
    if (!restored) break;
  }
  return names;
}

// When several fields are missing, a caller sees only the first, so the order of the checks is
// part of the result. It is neither the order of the record nor always that of the message, and
// the lists below fix it.
TEST(SystemStateConversion, RequiredFieldsAreCheckedInTheirOrder) {
  using Names = std::vector<std::string>;
  // `epoch_start_timestamp_ms` is checked before the parameters and the validators, although the
  // record places it after both. The large nested messages come after the three plain numbers.
  EXPECT_EQ(
      MissingInOrder<pv::SystemState>([](pv::SystemState& s) -> pv::SystemState& { return s; }),
      (Names{"epoch", "protocol_version", "epoch_start_timestamp_ms", "parameters", "validators",
             "emission_pool"}));
  // The parameters are checked in the order in which the message declares them, so the expected
  // list is taken from Fields() and not written out a second time.
  Names parameters;
  std::apply([&](const auto&... f) { (parameters.push_back(std::string(f.name)), ...); },
             pv::SystemParameters::Fields());
  // The optional bond is never reported as missing and would otherwise be an extra name in the
  // expected list.
  std::erase(parameters, "challenger_bond_per_byte");
  EXPECT_EQ(MissingInOrder<pv::SystemParameters>(
                [](pv::SystemState& s) -> pv::SystemParameters& { return *s.parameters; }),
            parameters);
  // `staking_pool` is checked before `voting_power`, the reverse of their order in the record. A
  // validator with neither therefore reports the pool.
  EXPECT_EQ(
      MissingInOrder<pv::Validator>(
          [](pv::SystemState& s) -> pv::Validator& { return s.validators->validators[0]; }),
      (Names{"veln_address", "protocol_pubkey", "network_pubkey", "worker_pubkey", "net_address",
             "p2p_address", "primary_address", "proof_of_possession", "staking_pool",
             "voting_power", "commission_rate", "next_epoch_stake", "next_epoch_commission_rate"}));
  EXPECT_EQ(MissingInOrder<pv::StakingPool>([](pv::SystemState& s) -> pv::StakingPool& {
              return *s.validators->validators[0].staking_pool;
            }),
            (Names{"id", "veln_balance", "rewards_pool", "pool_token_balance", "pending_stake",
                   "pending_total_veln_withdraw", "pending_pool_token_withdraw"}));
  // `architecture_version` follows the staking pool here, though it is the second value of the
  // record. The nested and byte-valued fields after the owner are examined before the plain
  // numbers.
  EXPECT_EQ(MissingInOrder<pv::Model>([](pv::SystemState& s) -> pv::Model& {
              return s.model_registry->active_models.begin()->second;
            }),
            (Names{"owner", "manifest", "weights_commitment", "embedding_commitment",
                   "decryption_key_commitment", "staking_pool", "architecture_version",
                   "commit_epoch", "commission_rate", "next_epoch_commission_rate"}));
  // The pending update repeats the part of the model's order that the two share: the manifest, the
  // three commitments, then the epoch.
  EXPECT_EQ(
      MissingInOrder<pv::PendingModelUpdate>([](pv::SystemState& s) -> pv::PendingModelUpdate& {
        return *s.model_registry->active_models.begin()->second.pending_update;
      }),
      (Names{"manifest", "weights_commitment", "embedding_commitment", "decryption_key_commitment",
             "commit_epoch"}));
  EXPECT_EQ(MissingInOrder<pv::TargetState>(
                [](pv::SystemState& s) -> pv::TargetState& { return *s.target_state; }),
            (Names{"distance_threshold", "targets_generated_this_epoch", "hits_this_epoch",
                   "hits_ema", "reward_per_target"}));
  EXPECT_EQ(MissingInOrder<pv::EmissionPool>(
                [](pv::SystemState& s) -> pv::EmissionPool& { return *s.emission_pool; }),
            (Names{"balance", "emission_per_epoch"}));
  // Key 10 remains in the map while its two amounts are cleared, so the same entry can be reached
  // again in each pass.
  EXPECT_EQ(MissingInOrder<pv::PoolTokenExchangeRate>(
                [](pv::SystemState& s) -> pv::PoolTokenExchangeRate& {
                  return s.validators->validators[0].staking_pool->exchange_rates.at(10);
                }),
            (Names{"veln_amount", "pool_token_amount"}));
}

// ---- Values that do not parse ----

struct InvalidCase {
  // Printed when the expectation fails. Many cases share one error text, so the label is what
  // tells them apart.
  const char* label;
  // Gets a complete state of its own and should break a single value, so that the error can come
  // from no other place.
  std::function<void(pv::SystemState&)> change;
  // The entire error text, compared for equality and not searched for as a part.
  std::string expected;
};

// The reference points into the validator list, so it must not be used after something has been
// appended to that list.
pv::Validator& FirstValidator(pv::SystemState& s) { return s.validators->validators[0]; }
// The full state has a single active model. A case that adds another key to the map must not rely
// on this function to find the original one.
pv::Model& ActiveModel(pv::SystemState& s) {
  return s.model_registry->active_models.begin()->second;
}

// The general text for values of the wrong length or form. Key and signature errors put the field
// name before it, whereas a checksum error carries it as its description.
const std::string kInvalidValue = "Invalid value was given to the function";

// The cases pair a bad value with otherwise valid surroundings: a bad map key, for instance, comes
// with a complete validator or model, so that only the key can fail. The expected texts show which
// kind of ID was being read: a bad model key gives "Invalid ModelId/ObjectID", a bad model ID as a
// mapping value gives "Invalid ModelId", and a bad pool key gives "Invalid ObjectID". None of them
// names the map, so the same text can come from several places.
std::vector<InvalidCase> InvalidCases() {
  const std::string manifest_error = "error converting from protobuf: field: ";
  // Hex texts must have 64 digits when written without "0x", so 63 digits fail. With "0x" a
  // shorter text is accepted, but one of 65 digits is not.
  return {
      // Addresses and object IDs, by the map or field that holds them.
      {"validator address", [](auto& s) { FirstValidator(s).veln_address = "0x1g"; },
       "Invalid VelnAddress"},
      {"validator address of 63 digits",
       [](auto& s) { FirstValidator(s).veln_address = Hex64(1).substr(1); }, "Invalid VelnAddress"},
      {"pool id", [](auto& s) { FirstValidator(s).staking_pool->id = "0x" + Hex64(3) + "0"; },
       "Invalid ObjectID"},
      {"validator mapping key",
       [](auto& s) { s.validators->staking_pool_mappings["0xzz"] = Hex64(1); }, "Invalid ObjectID"},
      {"validator mapping value",
       [](auto& s) { s.validators->staking_pool_mappings.begin()->second = "0xg"; },
       "Invalid VelnAddress"},
      {"inactive validator key",
       [](auto& s) { s.validators->inactive_validators["x"] = testing::FullValidator(0x30); },
       "Invalid ObjectID"},
      {"at-risk key", [](auto& s) { s.validators->at_risk_validators["0x1 "] = 1; },
       "Invalid VelnAddress"},
      {"reported validator", [](auto& s) { s.validator_report_records[""] = {}; },
       "Invalid VelnAddress"},
      {"validator reporter",
       [](auto& s) { s.validator_report_records.begin()->second.reporters.push_back("x0"); },
       "Invalid VelnAddress"},
      {"active model key",
       [](auto& s) { s.model_registry->active_models["bad"] = testing::FullModel(0x70); },
       "Invalid ModelId/ObjectID"},
      {"pending model key",
       [](auto& s) { s.model_registry->pending_models["bad"] = testing::FullModel(0x70); },
       "Invalid ModelId/ObjectID"},
      {"inactive model key",
       [](auto& s) { s.model_registry->inactive_models["bad"] = testing::FullModel(0x70); },
       "Invalid ModelId/ObjectID"},
      {"model mapping key", [](auto& s) { s.model_registry->staking_pool_mappings["bad"] = "0x1"; },
       "Invalid ObjectID"},
      {"model mapping value",
       [](auto& s) { s.model_registry->staking_pool_mappings.begin()->second = "3"; },
       "Invalid ModelId"},
      {"model report key", [](auto& s) { s.model_registry->model_report_records["bad"] = {}; },
       "Invalid ModelId/ObjectID"},
      {"model reporter",
       [](auto& s) { s.model_registry->model_report_records.begin()->second.reporters = {"bad"}; },
       "Invalid VelnAddress"},
      {"model owner", [](auto& s) { ActiveModel(s).owner = "owner"; }, "Invalid VelnAddress"},
      // Keys and signatures: wrong lengths and bytes that are no curve point.
      {"protocol key of 95 bytes", [](auto& s) { FirstValidator(s).protocol_pubkey->pop_back(); },
       "Invalid protocol_pubkey: " + kInvalidValue},
      {"protocol key off the curve",
       [](auto& s) { FirstValidator(s).protocol_pubkey = Filled(96, 0xA0); },
       "Invalid protocol_pubkey: " + kInvalidValue},
      {"network key of 33 bytes", [](auto& s) { FirstValidator(s).network_pubkey->push_back(0); },
       "Invalid network_pubkey: " + kInvalidValue},
      {"worker key of 0 bytes", [](auto& s) { FirstValidator(s).worker_pubkey->clear(); },
       "Invalid worker_pubkey: " + kInvalidValue},
      {"next protocol key",
       [](auto& s) { FirstValidator(s).next_epoch_protocol_pubkey = BlsSignatureBytes(); },
       "Invalid next_epoch_protocol_pubkey: " + kInvalidValue},
      {"next network key",
       [](auto& s) { FirstValidator(s).next_epoch_network_pubkey = Filled(31, 1); },
       "Invalid next_epoch_network_pubkey: " + kInvalidValue},
      {"next worker key",
       [](auto& s) { FirstValidator(s).next_epoch_worker_pubkey = Filled(64, 1); },
       "Invalid next_epoch_worker_pubkey: " + kInvalidValue},
      {"proof of possession of a key's bytes",
       [](auto& s) { FirstValidator(s).proof_of_possession = BlsKeyBytes(); },
       "Invalid proof_of_possession: " + kInvalidValue},
      {"next proof of possession off the curve",
       [](auto& s) { FirstValidator(s).next_epoch_proof_of_possession = Filled(48, 0xFF); },
       "Invalid next_epoch_proof_of_possession: " + kInvalidValue},
      // Network addresses, each with the parser's text.
      {"net address", [](auto& s) { FirstValidator(s).net_address = "ip4/1.2.3.4"; },
       "Invalid net_address: invalid multiaddr"},
      {"p2p address", [](auto& s) { FirstValidator(s).p2p_address = "/tcp"; },
       "Invalid p2p_address: invalid protocol string"},
      {"primary address", [](auto& s) { FirstValidator(s).primary_address = "/foo/1"; },
       "Invalid primary_address: unknown protocol string: foo"},
      {"next net address", [](auto& s) { FirstValidator(s).next_epoch_net_address = "x"; },
       "Invalid next_epoch_net_address: invalid multiaddr"},
      {"next p2p address", [](auto& s) { FirstValidator(s).next_epoch_p2p_address = "/udp"; },
       "Invalid next_epoch_p2p_address: invalid protocol string"},
      {"next primary address",
       [](auto& s) { FirstValidator(s).next_epoch_primary_address = "/bar"; },
       "Invalid next_epoch_primary_address: unknown protocol string: bar"},
      {"proxy address", [](auto& s) { FirstValidator(s).proxy_address = "proxy"; },
       "Invalid proxy_address: invalid multiaddr"},
      {"next proxy address", [](auto& s) { FirstValidator(s).next_epoch_proxy_address = "/ws/x"; },
       "Invalid next_epoch_proxy_address: unknown protocol string: x"},
      // Commitments and the decryption key: exactly 32 bytes.
      {"weights commitment", [](auto& s) { ActiveModel(s).weights_commitment = Filled(31, 1); },
       "weights_commitment must be 32 bytes"},
      {"embedding commitment", [](auto& s) { ActiveModel(s).embedding_commitment = Filled(33, 1); },
       "embedding_commitment must be 32 bytes"},
      {"decryption key commitment",
       [](auto& s) { ActiveModel(s).decryption_key_commitment = proto::Bytes{}; },
       "decryption_key_commitment must be 32 bytes"},
      {"decryption key of 16 bytes", [](auto& s) { ActiveModel(s).decryption_key = Filled(16, 1); },
       "decryption_key must be 32 bytes"},
      {"empty decryption key", [](auto& s) { ActiveModel(s).decryption_key = proto::Bytes{}; },
       "decryption_key must be 32 bytes"},
      {"pending weights commitment",
       [](auto& s) { ActiveModel(s).pending_update->weights_commitment = Filled(1, 1); },
       "weights_commitment must be 32 bytes"},
      {"pending embedding commitment",
       [](auto& s) { ActiveModel(s).pending_update->embedding_commitment = Filled(64, 1); },
       "embedding_commitment must be 32 bytes"},
      {"pending decryption key commitment",
       [](auto& s) { ActiveModel(s).pending_update->decryption_key_commitment = Filled(0, 1); },
       "decryption_key_commitment must be 32 bytes"},
      // Manifests: the URL parser's text, the checksum's length.
      {"relative manifest url",
       [](auto& s) { std::get<pv::ManifestV1>(ActiveModel(s).manifest->version).url = "/w/1"; },
       manifest_error + "url reason: FIELD_INVALID description: relative URL without a base"},
      {"manifest url with a bad port",
       [](auto& s) {
         // A port has 16 bits and ends at 65535, so 99999 is a well-formed number that is still
         // out of range.
         std::get<pv::ManifestV1>(ActiveModel(s).manifest->version).url = "https://h:99999/";
       },
       manifest_error + "url reason: FIELD_INVALID description: invalid port number"},
      {"empty manifest url",
       [](auto& s) { std::get<pv::ManifestV1>(ActiveModel(s).manifest->version).url = ""; },
       manifest_error + "url reason: FIELD_INVALID description: relative URL without a base"},
      {"pending manifest url without a host",
       [](auto& s) {
         // The pending update's manifest goes through the same checks as the current one, and its
         // error does not say which of the two was wrong.
         std::get<pv::ManifestV1>(ActiveModel(s).pending_update->manifest->version).url =
             "https://";
       },
       manifest_error + "url reason: FIELD_INVALID description: empty host"},
      {"checksum of 31 bytes",
       [](auto& s) {
         // The reference makes the change reach the manifest in the state. Copying the variant's
         // content here would leave the state valid.
         auto& manifest = std::get<pv::ManifestV1>(ActiveModel(s).manifest->version);
         // The checksum lies two versioned messages deep, so its length error is wrapped once by
         // the metadata field and arrives with the prefix twice.
         std::get<pv::MetadataV1>(manifest.metadata->version).checksum = Filled(31, 1);
       },
       manifest_error + "metadata reason: FIELD_INVALID description: " + manifest_error +
           "checksum reason: FIELD_INVALID description: " + kInvalidValue},
  };
}

TEST(SystemStateConversion, InvalidValuesGiveTheirTexts) {
  for (const InvalidCase& c : InvalidCases()) {
    // A new state for each case keeps the change of one from causing the error expected of the
    // next.
    pv::SystemState state = FullState();
    c.change(state);
    EXPECT_EQ(ErrorOf(state), c.expected) << c.label;
  }
}

// ---- The order of checks ----

TEST(SystemStateConversion, FirstFailureInCheckOrderWins) {
  // Each block below breaks at least two things at once and expects the error of the one examined
  // first.
  pv::SystemState state = FullState();
  state.epoch.reset();
  state.parameters.reset();
  EXPECT_EQ(ErrorOf(state), "Missing epoch");

  state = FullState();
  // Both numbers belong to the same message, and the one declared earlier is reported.
  state.parameters->base_fee.reset();
  state.parameters->max_submission_data_size.reset();
  EXPECT_EQ(ErrorOf(state), "Missing base_fee");

  // A failure inside the second validator comes before the set's own total stake.
  state = FullState();
  // The added validator is complete, so the power removed from it next is the only fault in the
  // list. The first validator is converted without error before it.
  state.validators->validators.push_back(testing::FullValidator(0x05));
  state.validators->validators[1].voting_power.reset();
  state.validators->total_stake.reset();
  EXPECT_EQ(ErrorOf(state), "Missing voting_power");

  // Field 12 of the validator comes before field 16.
  state = FullState();
  FirstValidator(state).next_epoch_p2p_address = "/ip4/999.0.0.1";
  FirstValidator(state).proof_of_possession.reset();
  // `rfind` with position 0 tests only whether the text starts this way. The rest comes from the
  // parser of the IP address and is deliberately left open, while the stream prints it in full on
  // failure.
  EXPECT_EQ(ErrorOf(state).rfind("Invalid next_epoch_p2p_address: failed to parse: ", 0), 0u)
      << ErrorOf(state);

  // Map entries in key order: the lowest key text is examined first.
  state = FullState();
  // Two entries are bad in different ways: "0xzz" is a bad key and "bad" is a bad value under the
  // good key "0x0". Since "0x0" sorts before "0xzz", the address error is the one reported and not
  // "Invalid ObjectID".
  state.validators->staking_pool_mappings["0xzz"] = Hex64(1);
  state.validators->staking_pool_mappings["0x0"] = "bad";
  EXPECT_EQ(ErrorOf(state), "Invalid VelnAddress");

  // The state's validators come before its emission pool and the model registry.
  state = FullState();
  // One fault is placed in each of three parts of the state, written in an order other than that
  // of the checks, so the result cannot depend on the order in which they were made.
  state.emission_pool->balance.reset();
  ActiveModel(state).owner.reset();
  FirstValidator(state).commission_rate.reset();
  EXPECT_EQ(ErrorOf(state), "Missing commission_rate");
}

// ---- Defaults, key forms and orders ----

types::SystemStateV1 Converted(const pv::SystemState& message) {
  // For tests that expect success. EXPECT_TRUE is used because the ASSERT macros return without a
  // value and do not compile in a function that returns one. The error text is read only if the
  // expectation fails, as the streamed part is not evaluated otherwise.
  auto state = try_from(message);
  EXPECT_TRUE(state.ok()) << state.error().message();
  // Alternative 0 is the V1 record. It is returned by value, so the caller may keep it after the
  // conversion result is gone.
  return std::get<0>(state->value).value;
}

// Absence and emptiness differ for these two messages: leaving one out gives the defaults, whereas
// sending it with nothing inside is an error.
TEST(SystemStateConversion, AbsentRegistryAndTargetStateTakeTheirDefaults) {
  pv::SystemState message = FullState();
  message.model_registry.reset();
  message.target_state.reset();
  message.safe_mode.reset();
  message.safe_mode_accumulated_fees.reset();
  message.safe_mode_accumulated_emissions.reset();
  const types::SystemStateV1 state = Converted(message);
  EXPECT_EQ(types::form::ToText(state.model_registry),
            "{'active_models': {}, 'pending_models': {}, 'staking_pool_mappings': {}, "
            "'inactive_models': {}, 'total_model_stake': 0, 'model_report_records': {}}");
  // The default threshold is a tensor of one element with the value 0 and not an empty tensor, so
  // its shape stays [1] as in a converted message.
  EXPECT_EQ(types::form::ToText(state.target_state),
            "{'distance_threshold': " + TensorText({0.0f}) +
                ", 'targets_generated_this_epoch': 0, 'hits_this_epoch': 0, 'hits_ema': 0, "
                "'reward_per_target': 0}");
  EXPECT_FALSE(state.safe_mode);
  EXPECT_EQ(state.safe_mode_accumulated_fees, 0u);
  EXPECT_EQ(state.safe_mode_accumulated_emissions, 0u);

  // A present target state or registry is checked in full.
  message.target_state = testing::FullTargetState();
  // One field is enough to show that a present message is not filled up from the defaults.
  message.target_state->hits_ema.reset();
  EXPECT_EQ(ErrorOf(message), "Missing hits_ema");
  // The incomplete target state has to go first, so that the next error can only come from the
  // registry.
  message.target_state.reset();
  // An empty registry message is not treated like an absent one: the absent one gave a total stake
  // of 0 above, while this one must state its total.
  message.model_registry = pv::ModelRegistry{};
  EXPECT_EQ(ErrorOf(message), "Missing total_model_stake");
}

TEST(SystemStateConversion, AnnouncedValuesStayAbsentButTheProxyIsEmpty) {
  pv::SystemState message = FullState();
  // The reference stays valid through the whole test because the validator list is not resized,
  // which allows a further change and a second conversion below.
  pv::Validator& v = FirstValidator(message);
  // The five addresses have the same optional text type and can share a loop of pointers. The keys
  // and the proof hold bytes and are cleared one by one.
  for (auto* field :
       {&v.next_epoch_net_address, &v.next_epoch_p2p_address, &v.next_epoch_primary_address,
        &v.proxy_address, &v.next_epoch_proxy_address}) {
    field->reset();
  }
  v.next_epoch_protocol_pubkey.reset();
  v.next_epoch_network_pubkey.reset();
  v.next_epoch_worker_pubkey.reset();
  v.next_epoch_proof_of_possession.reset();
  const types::ValidatorMetadata md = Converted(message).validators.validators[0].metadata;
  // The proxy address is not optional in the record, so its absence has to be expressed as an
  // empty address. The announced values are optional and stay without a value.
  EXPECT_TRUE(md.proxy_address.is_empty());
  EXPECT_EQ(md.next_epoch_net_address, std::nullopt);
  EXPECT_EQ(md.next_epoch_proxy_address, std::nullopt);
  EXPECT_EQ(md.next_epoch_protocol_pubkey, std::nullopt);
  EXPECT_EQ(md.next_epoch_proof_of_possession, std::nullopt);
  const std::string text = types::form::ToText(md);
  // The Python form keeps the two apart as well: an empty address is '' and an absent one is None.
  // The search includes the comma and the space, so that a longer value cannot match.
  EXPECT_NE(text.find("'proxy_address': '', "), std::string::npos) << text;
  EXPECT_NE(text.find("'next_epoch_net_address': None, "), std::string::npos) << text;

  // An empty proxy text is the same empty address.
  v.proxy_address = "";
  EXPECT_TRUE(Converted(message).validators.validators[0].metadata.proxy_address.is_empty());
}

TEST(SystemStateConversion, UnrevealedModelAndEmbeddingShapes) {
  // The same message is converted twice, first without the three optional parts of the model and
  // then with an embedding of 768 values.
  pv::SystemState message = FullState();
  ActiveModel(message).decryption_key.reset();
  // The embedding is a repeated field with no separate mark for absence, so an empty list is what
  // becomes an absent tensor.
  ActiveModel(message).embedding.clear();
  ActiveModel(message).pending_update.reset();
  types::ModelV1 model = Converted(message).model_registry.active_models.begin()->second;
  EXPECT_EQ(model.decryption_key, std::nullopt);
  EXPECT_EQ(model.embedding, std::nullopt);
  EXPECT_EQ(model.pending_update, std::nullopt);

  // 768 is the embedding size set in the parameters, but the conversion does not compare the two:
  // the full state has the same parameter, and its embedding of two values converts as well.
  ActiveModel(message).embedding.assign(768, 0.125f);
  model = Converted(message).model_registry.active_models.begin()->second;
  // ASSERT stops the test here if there is no tensor, because the next lines dereference it.
  ASSERT_TRUE(model.embedding.has_value());
  EXPECT_EQ(model.embedding->shape(), std::vector<std::uint64_t>{768});
  // 0.125 is a power of two and has an exact float form, so comparing for equality is sound.
  EXPECT_EQ(model.embedding->to_vec(), std::vector<float>(768, 0.125f));
}

TEST(SystemStateConversion, KeyTextsParseToOneKeyAndTheLastSortedWins) {
  pv::SystemState message = FullState();
  // "0x2a" and the 64-digit form name the same pool; "0x2a" sorts after "0x00..2a".
  const std::string long_form = "0x" + std::string(62, '0') + "2a";
  // The two texts first differ at their third character, '2' against '0'. The long form is
  // therefore converted first and the short one then replaces its value, which leaves 0x01 and not
  // 0x02.
  message.validators->staking_pool_mappings = {{"0x2a", Hex64(0x01)}, {long_form, Hex64(0x02)}};
  // Both address forms of one reported validator, and a reporter listed twice.
  message.validator_report_records = {
      {Hex64(0x03), {.reporters = {Hex64(0x05)}}},
      {"0x" + Hex64(0x03), {.reporters = {Hex64(0x04), "0x" + Hex64(0x04)}}},
      {Hex64(0x07), {}}};
  // For address 0x03 the entry with the "0x" key is converted last and replaces the earlier one
  // whole: reporter 0x05 is gone and not merged in. Its own two reporters are the same address in
  // two forms and become one. The record for 0x07 has no reporters, yet it is kept with an empty
  // list.
  const types::SystemStateV1 state = Converted(message);
  // The size is checked first, so that the first entry read on the next line exists and is the
  // only one.
  ASSERT_EQ(state.validators.staking_pool_mappings.size(), 1u);
  EXPECT_EQ(state.validators.staking_pool_mappings.begin()->second.to_hex(), Hex64(0x01));
  // "0x03.." sorts after "0303..".
  EXPECT_EQ(types::form::ToText(state.validator_report_records),
            "{" + Q(Hex64(0x03)) + ": [" + Q(Hex64(0x04)) + "], " + Q(Hex64(0x07)) + ": []}");
}

TEST(SystemStateConversion, MapsComeOutInKeyOrder) {
  pv::SystemState message = FullState();
  // Sorted as text these keys run 9, 5, 1, because a leading "00" comes before "0x0" and that
  // before "0x1". The result must run 1, 5, 9, which shows that it is ordered by the parsed
  // address.
  message.validators->at_risk_validators = {{Hex64(0x09), 9}, {"0x1", 1}, {"0x" + Hex64(0x05), 5}};
  // As text "300" would come before "7"; the epochs are numbers and must come out as 7 and then
  // 300.
  FirstValidator(message).staking_pool->exchange_rates = {
      {300, {.veln_amount = 3, .pool_token_amount = 3}},
      {7, {.veln_amount = 1, .pool_token_amount = 1}}};
  const types::SystemStateV1 state = Converted(message);
  // The short key "0x1" comes out as a full address, filled up with 63 zeros on the left and
  // without its prefix.
  EXPECT_EQ(types::form::ToText(state.validators.at_risk_validators),
            "{" + Q(std::string(63, '0') + "1") + ": 1, " + Q(Hex64(0x05)) + ": 5, " +
                Q(Hex64(0x09)) + ": 9}");
  EXPECT_EQ(types::form::ToText(state.validators.validators[0].staking_pool.exchange_rates),
            "{7: {'veln_amount': 1, 'pool_token_amount': 1}, "
            "300: {'veln_amount': 3, 'pool_token_amount': 3}}");
}

// ---- The manifest conversion on its own ----

TEST(ManifestConversion, NormalisedUrlChecksumAndNestedCause) {
  // Called directly, the conversion returns its structured error and not only the text that the
  // state's conversion passes on, so the field names and the cause can be examined separately.
  auto manifest = try_from(testing::FullManifest());
  ASSERT_TRUE(manifest.ok()) << manifest.error().to_string();
  EXPECT_EQ(types::form::ToText(*manifest), kManifestText);
  // Both steps select version 1: `v1()` for the manifest and alternative 0 for its metadata.
  const auto& metadata_v1 = std::get<0>(manifest->v1().metadata.value).value;
  // The digest's bytes are copied into a vector because the expected value is one and the two
  // types are not compared directly.
  EXPECT_EQ(std::vector<std::uint8_t>(metadata_v1.checksum.bytes().begin(),
                                      metadata_v1.checksum.bytes().end()),
            Filled(32, 0x11));

  pv::Manifest message = testing::FullManifest();
  auto& metadata = std::get<pv::ManifestV1>(message.version).metadata;
  // 33 bytes are one too many. That they are all zero does not matter, since only the length is
  // wrong.
  std::get<pv::MetadataV1>(metadata->version).checksum = Filled(33, 0);
  auto failed = try_from(message);
  ASSERT_FALSE(failed.ok());
  // The outer error names the field of the manifest that failed, `metadata`, and not the checksum
  // that caused it.
  EXPECT_EQ(failed.error().field_violation().field, "metadata");
  // ASSERT is needed here and for the pointer below, as the lines that follow dereference both.
  ASSERT_TRUE(failed.error().source().has_value());
  // The cause is itself a conversion error, so the inner field and its description can be read
  // without taking the display text apart.
  const TryFromProtoError* nested = failed.error().source()->nested();
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->field_violation().field, "checksum");
  EXPECT_EQ(nested->field_violation().description, kInvalidValue);
}

}  // namespace
}  // namespace veln::rpc::utils
