// Seeded random SystemState messages through the conversion, bounded in count and size. Each one
// becomes a record or one error text of the known shapes, never a crash; converting twice gives
// the same outcome; a message made without faults always converts. Byte mutations of a complete
// message's encoding, decoded by the wire engine, go the same way. Meant to run under ASan too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "rpc/proto/codec.h"
#include "rpc/utils/into_domain/system_state.h"
#include "tests/rpc/utils/system_state_messages.h"
#include "types/form/write.h"

namespace veln::rpc::utils {
namespace {

namespace pv = proto::veln;

// Builds messages whose fields are absent, or hold a value that does not parse, each with the
// chance `fault_percent`; otherwise the value is valid.
class MessageMaker {
 public:
  // A seed and a fault rate settle the whole message. The helpers all draw from the one generator,
  // so adding, removing or reordering a draw changes everything made after it for the same seed.
  MessageMaker(std::uint64_t seed, int fault_percent) : rng_(seed), fault_percent_(fault_percent) {}

  pv::SystemState State() {
    pv::SystemState s;
    s.epoch = Maybe(U64());
    s.epoch_start_timestamp_ms = Maybe(U64());
    s.protocol_version = Maybe(U64());
    if (Present()) s.parameters = Parameters();
    if (Present()) s.validators = ValidatorSet();
    s.validator_report_records = ReportRecords(/*object_keys=*/false);
    if (Present()) s.emission_pool = pv::EmissionPool{Maybe(U64()), Maybe(U64())};
    // The registry and the target state are missing in about 30 of 100 messages even at fault rate
    // 0, so their absence has to convert. The three safe mode fields below are likewise left out
    // half the time at every rate.
    if (Chance(70)) s.model_registry = Registry();
    if (Chance(70)) s.target_state = TargetState();
    // These keys are junk even at fault rate 0. That fits the promise that faultless messages
    // convert only as long as the conversion leaves these records unread.
    s.submission_report_records = ReportRecords(/*object_keys=*/true);
    s.safe_mode = Chance(50) ? std::optional<bool>(Chance(50)) : std::nullopt;
    s.safe_mode_accumulated_fees = Chance(50) ? std::optional(U64()) : std::nullopt;
    s.safe_mode_accumulated_emissions = Chance(50) ? std::optional(U64()) : std::nullopt;
    return s;
  }

 private:
  // The draw is from 0 to 99, so Chance(0) is never true and Chance(100) always is. A fault rate
  // of 0 therefore rules out faults altogether.
  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }
  bool Present() { return !Chance(fault_percent_); }
  bool Faulty() { return Chance(fault_percent_); }
  std::uint64_t U64() { return rng_(); }
  // Gives 0 to n - 1, so n must not be zero. Loops that start from Below(3) run at most twice.
  std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
  float AnyFloat() {
    // Any 32-bit pattern can come up, including NaN, the infinities and negative zero, and these
    // do not count as faults. Copying the bits with memcpy avoids reading an integer through a
    // float pointer, which the language does not allow.
    const std::uint32_t bits = static_cast<std::uint32_t>(rng_());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  template <class T>
  std::optional<T> Maybe(T value) {
    // The value has already been built when this draw is made, so its random numbers are used up
    // even if it is dropped.
    return Present() ? std::optional<T>(std::move(value)) : std::nullopt;
  }

  // Gives 0 to 11 characters taken mostly from those found in ids and network addresses, so some
  // texts get a little way into a parser. A result can even be valid by chance, such as "0x1", so
  // a fault does not guarantee an error.
  std::string Junk() {
    // The bytes ff and 80 cannot stand alone in UTF-8. The space after \x80 also ends that escape,
    // since a hex digit there would be taken as part of it. The draw below uses sizeof minus 1 to
    // leave out the closing NUL.
    static const char kAlphabet[] = "0x/ip46tcudnsq:.-1af\xff\x80 ";
    std::string text(Below(12), ' ');
    for (char& c : text) c = kAlphabet[Below(sizeof kAlphabet - 1)];
    return text;
  }
  proto::Bytes RandomBytes(std::size_t size) {
    proto::Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng_());
    return bytes;
  }
  std::string Hex(std::size_t digits) {
    // Both letter cases are listed, so one text can mix them.
    static const char kDigits[] = "0123456789abcdefABCDEF";
    std::string text(digits, '0');
    for (char& c : text) c = kDigits[Below(sizeof kDigits - 1)];
    return text;
  }

  // Address and object ID texts: "0x" with 1 to 64 digits or 64 bare digits when valid.
  std::string IdText() {
    if (Faulty()) {
      // Besides junk, the faults sit just past the limits: 63 bare digits are one too few, 65
      // after the prefix are one too many, and "g" is no hex digit.
      switch (Below(4)) {
        case 0:
          return Junk();
        case 1:
          return Hex(63);
        case 2:
          return "0x" + Hex(65);
        default:
          return "0x1g";
      }
    }
    // Few distinct values, so that keys collide and sets collapse.
    return Chance(50) ? "0x" + Hex(1 + Below(2)) : Hex(64);
  }
  std::map<std::string, pv::ReporterSet> ReportRecords(bool object_keys) {
    std::map<std::string, pv::ReporterSet> records;
    // Makes up to two records with up to two reporters each. A repeated key overwrites the earlier
    // record, so the map can end up smaller than the number of rounds.
    for (std::uint64_t i = Below(3); i > 0; --i) {
      pv::ReporterSet set;
      for (std::uint64_t j = Below(3); j > 0; --j) set.reporters.push_back(IdText());
      records[object_keys ? Junk() : IdText()] = set;
    }
    return records;
  }
  proto::Bytes Bls(bool key) {
    if (!Faulty()) return key ? testing::BlsKeyBytes() : testing::BlsSignatureBytes();
    // About 30 of 100 faults put a signature where a key belongs or the reverse, which gives good
    // bytes of the wrong length. The rest split evenly between random bytes of the right length,
    // which a length check alone would let through, and random bytes of 0 to 99 in number.
    if (Chance(30)) return key ? testing::BlsSignatureBytes() : testing::BlsKeyBytes();
    return RandomBytes(Chance(50) ? (key ? 96 : 48) : Below(100));
  }
  // A faulty length is 0 to 39 and so is still 32 about once in 40 times.
  proto::Bytes Bytes32() { return RandomBytes(Faulty() ? Below(40) : 32); }
  std::string NetworkAddress() {
    // The empty text counts as valid here, so a message with empty network addresses must convert
    // at fault rate 0.
    static const char* const kValid[] = {"", "/ip4/127.0.0.1/tcp/80", "/ip6/::1/udp/9/quic-v1",
                                         "/dns/a.example/tcp/443/https", "/unix/x/y"};
    // The bad texts lack the leading slash, lack a value, have an octet above 255, have a port
    // above 65535, name an unknown protocol or carry a malformed peer id.
    static const char* const kInvalid[] = {"ip4",        "/ip4",    "/ip4/300.1.1.1",
                                           "/tcp/70000", "/nope/1", "/p2p/0"};
    if (Faulty()) return Chance(50) ? Junk() : kInvalid[Below(std::size(kInvalid))];
    return kValid[Below(std::size(kValid))];
  }
  std::string UrlText() {
    static const char* const kValid[] = {"https://a.example/w", "HTTP://B.example:80/./x?y#z",
                                         "file:///tmp/w", "https://[::1]:8443/"};
    // Covers an empty text, a relative reference without a base, an empty host, a port above
    // 65535, an unclosed IPv6 bracket and a space in the host.
    static const char* const kInvalid[] = {
        "", "/w", "https://", "http://a:99999/", "http://[::1/", "https://a b/"};
    if (Faulty()) return Chance(50) ? Junk() : kInvalid[Below(std::size(kInvalid))];
    return kValid[Below(std::size(kValid))];
  }

  pv::SystemParameters Parameters() {
    pv::SystemParameters p;
    // Walks the message's own field list instead of naming the parameters, so one added to that
    // list is filled here without an edit.
    std::apply(
        [&](const auto&... field) {
          auto fill = [&](const auto& f) {
            // Only the type of f matters: it holds the member pointer. The decay is needed because
            // decltype(f) is a reference, and a static member cannot be named through a reference
            // type.
            auto& member = p.*(std::decay_t<decltype(f)>::kMember);
            using T = typename std::decay_t<decltype(member)>::value_type;
            // Members that are not float get a 64-bit number, so a parameter of another kind would
            // need its own branch.
            if constexpr (std::is_same_v<T, float>) {
              member = Maybe(AnyFloat());
            } else {
              member = Maybe(U64());
            }
          };
          (fill(field), ...);
        },
        pv::SystemParameters::Fields());
    return p;
  }

  pv::StakingPool Pool() {
    pv::StakingPool pool;
    pool.id = Maybe(IdText());
    pool.activation_epoch = Chance(50) ? std::optional(U64()) : std::nullopt;
    pool.deactivation_epoch = Chance(50) ? std::optional(U64()) : std::nullopt;
    for (std::uint64_t i = Below(3); i > 0; --i) {
      // Keys come from 0 to 4, so the second round can hit the first key and replace its rate.
      pool.exchange_rates[Below(5)] = {Maybe(U64()), Maybe(U64())};
    }
    pool.veln_balance = Maybe(U64());
    pool.rewards_pool = Maybe(U64());
    pool.pool_token_balance = Maybe(U64());
    pool.pending_stake = Maybe(U64());
    pool.pending_total_veln_withdraw = Maybe(U64());
    pool.pending_pool_token_withdraw = Maybe(U64());
    return pool;
  }

  // Announced values are absent half the time whatever the fault rate: that is not a fault.
  template <class T>
  std::optional<T> Announced(T value) {
    return Chance(50) ? std::optional<T>(std::move(value)) : std::nullopt;
  }

  pv::Validator Validator() {
    pv::Validator v;
    v.veln_address = Maybe(IdText());
    v.protocol_pubkey = Maybe(Bls(true));
    v.network_pubkey = Maybe(Bytes32());
    v.worker_pubkey = Maybe(Bytes32());
    v.net_address = Maybe(NetworkAddress());
    v.p2p_address = Maybe(NetworkAddress());
    v.primary_address = Maybe(NetworkAddress());
    v.voting_power = Maybe(U64());
    v.commission_rate = Maybe(U64());
    v.next_epoch_stake = Maybe(U64());
    v.next_epoch_commission_rate = Maybe(U64());
    if (Present()) v.staking_pool = Pool();
    // Announced only decides whether the value is there. Bls, Bytes32 and NetworkAddress still
    // apply the fault rate to its content, so an announced key can be malformed.
    v.next_epoch_protocol_pubkey = Announced(Bls(true));
    v.next_epoch_network_pubkey = Announced(Bytes32());
    v.next_epoch_worker_pubkey = Announced(Bytes32());
    v.next_epoch_net_address = Announced(NetworkAddress());
    v.next_epoch_p2p_address = Announced(NetworkAddress());
    v.next_epoch_primary_address = Announced(NetworkAddress());
    v.proxy_address = Announced(NetworkAddress());
    v.next_epoch_proxy_address = Announced(NetworkAddress());
    v.proof_of_possession = Maybe(Bls(false));
    v.next_epoch_proof_of_possession = Announced(Bls(false));
    return v;
  }

  pv::ValidatorSet ValidatorSet() {
    pv::ValidatorSet set;
    set.total_stake = Maybe(U64());
    for (std::uint64_t i = Below(3); i > 0; --i) set.validators.push_back(Validator());
    for (std::uint64_t i = Below(2); i > 0; --i) set.pending_validators.push_back(Validator());
    for (std::uint64_t i = Below(3); i > 0; --i) {
      // Keeps the low 32 bits of a draw, with no regard to how many validators the set has.
      // Faultless messages must convert all the same, so the conversion may not reject an index
      // for being out of range.
      set.pending_removals.push_back(static_cast<std::uint32_t>(rng_()));
    }
    // The assignment evaluates its right side first, so the value is drawn before the key. Neither
    // is tied to a validator made above.
    for (std::uint64_t i = Below(3); i > 0; --i) set.staking_pool_mappings[IdText()] = IdText();
    for (std::uint64_t i = Below(2); i > 0; --i) set.inactive_validators[IdText()] = Validator();
    for (std::uint64_t i = Below(3); i > 0; --i) set.at_risk_validators[IdText()] = U64();
    return set;
  }

  pv::Manifest Manifest() {
    pv::Manifest manifest;
    // A fault can strike at several depths: no version at all, no url, no metadata, or metadata
    // without a version. Callers wrap the result in Maybe, which adds the case of no manifest.
    if (!Present()) return manifest;
    pv::ManifestV1 v1{.url = Maybe(UrlText()), .metadata = std::nullopt};
    if (Present()) {
      pv::Metadata metadata;
      if (Present()) metadata.version = pv::MetadataV1{Maybe(Bytes32()), Maybe(U64())};
      v1.metadata = metadata;
    }
    manifest.version = v1;
    return manifest;
  }

  pv::PendingModelUpdate PendingUpdate() {
    // Values in braces are evaluated from left to right, so the draws come in a fixed order.
    // Arguments of an ordinary function call would not promise that.
    return {.manifest = Maybe(Manifest()),
            .weights_commitment = Maybe(Bytes32()),
            .embedding_commitment = Maybe(Bytes32()),
            .decryption_key_commitment = Maybe(Bytes32()),
            .commit_epoch = Maybe(U64())};
  }

  pv::Model Model() {
    pv::Model model;
    model.owner = Maybe(IdText());
    model.architecture_version = Maybe(U64());
    model.manifest = Maybe(Manifest());
    model.weights_commitment = Maybe(Bytes32());
    model.embedding_commitment = Maybe(Bytes32());
    model.decryption_key_commitment = Maybe(Bytes32());
    model.commit_epoch = Maybe(U64());
    model.decryption_key = Announced(Bytes32());
    // Zero to four values, drawn without regard to whether a decryption key is present. An
    // embedding without a key, or a key with an empty embedding, is therefore no fault.
    for (std::uint64_t i = Below(5); i > 0; --i) model.embedding.push_back(AnyFloat());
    if (Present()) model.staking_pool = Pool();
    model.commission_rate = Maybe(U64());
    model.next_epoch_commission_rate = Maybe(U64());
    if (Chance(50)) model.pending_update = PendingUpdate();
    return model;
  }

  pv::ModelRegistry Registry() {
    pv::ModelRegistry registry;
    for (std::uint64_t i = Below(3); i > 0; --i) registry.active_models[IdText()] = Model();
    for (std::uint64_t i = Below(2); i > 0; --i) registry.pending_models[IdText()] = Model();
    // The pool mappings are drawn independently of the models, so they rarely agree with them, and
    // the conversion has to accept that.
    for (std::uint64_t i = Below(3); i > 0; --i) {
      registry.staking_pool_mappings[IdText()] = IdText();
    }
    for (std::uint64_t i = Below(2); i > 0; --i) registry.inactive_models[IdText()] = Model();
    registry.total_model_stake = Maybe(U64());
    registry.model_report_records = ReportRecords(/*object_keys=*/false);
    return registry;
  }

  pv::TargetState TargetState() {
    return {.distance_threshold = Maybe(AnyFloat()),
            .targets_generated_this_epoch = Maybe(U64()),
            .hits_this_epoch = Maybe(U64()),
            .hits_ema = Maybe(U64()),
            .reward_per_target = Maybe(U64())};
  }

  std::mt19937_64 rng_;
  // In percent, from 0 to 100. It applies to each draw separately, so a large message gathers many
  // faults even at a low rate.
  int fault_percent_;
};

// The shapes every error text of these conversions takes.
bool KnownErrorShape(const std::string& text) {
  // An error with a new wording makes both tests fail until its shape is added here.
  return text.starts_with("Missing ") || text.starts_with("Invalid ") ||
         text.ends_with(" must be 32 bytes") ||
         text.starts_with("error converting from protobuf: field: ");
}

// The outcome of one conversion; a record is also written in its Python form.
std::string Outcome(const pv::SystemState& message) {
  auto state = try_from(message);
  if (!state.ok()) {
    // EXPECT lets the function go on and return the text; the ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(KnownErrorShape(state.error().message())) << state.error().message();
    return "error: " + state.error().message();
  }
  // Comparing texts rather than records matters for NaN: it is unequal to itself as a float, but
  // two conversions that both write it the same way still match.
  return types::form::ToText(*state);
}

TEST(SystemStateRandom, RandomMessagesGiveARecordOrAnError) {
  constexpr int kFaultRates[] = {0, 1, 3, 10, 50};
  // Counts the converted messages for each fault rate. Indexing creates a missing entry as 0, so
  // the check at the end also works when no message at that rate converted.
  std::map<int, int> converted;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    // The 400 seeds are shared evenly, 80 to a rate: seed 5 gives rate 0, seed 6 gives 1, seed 7
    // gives 3, seed 8 gives 10 and seed 9 gives 50.
    const int fault = kFaultRates[seed % std::size(kFaultRates)];
    const pv::SystemState message = MessageMaker(seed, fault).State();
    const std::string first = Outcome(message);
    EXPECT_EQ(Outcome(message), first) << "seed " << seed;
    if (fault == 0) {
      EXPECT_FALSE(first.starts_with("error: ")) << "seed " << seed << ": " << first;
    }
    if (!first.starts_with("error: ")) ++converted[fault];
  }
  // Faults reach the conversion: with faults in half the fields nothing converts.
  EXPECT_EQ(converted[50], 0);
}

TEST(SystemStateRandom, MutatedEncodingsDecodeAndConvertOrFail) {
  const proto::ByteSink bytes = proto::Encode(testing::FullState());
  // The untouched encoding must decode first; otherwise failures in the rounds below would say
  // nothing about the mutations.
  ASSERT_TRUE(proto::Decode<pv::SystemState>(bytes).ok());
  // The seed is fixed and the draws use only the engine and the remainder operator, so the same
  // mutations come up in every run.
  std::mt19937_64 rng(20261226);
  int decoded = 0;
  for (int round = 0; round < 2000; ++round) {
    proto::ByteSink mutated = bytes;
    // Overwrites one to four whole bytes. The same position can be picked twice, and a new byte
    // can equal the old one, so a round may change less than it seems.
    for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips) {
      mutated[rng() % mutated.size()] = static_cast<std::uint8_t>(rng());
    }
    // One round in four also cuts the encoding to between 0 bytes and one less than its full
    // length. This has to follow the overwriting, because an empty buffer would make the remainder
    // above divide by zero.
    if (rng() % 4 == 0) mutated.resize(rng() % mutated.size());
    auto message = proto::Decode<pv::SystemState>(mutated);
    // Refusing to decode is an accepted result for damaged bytes; only messages that decode go on
    // to the conversion.
    if (!message.ok()) continue;
    ++decoded;
    const std::string first = Outcome(*message);
    EXPECT_EQ(Outcome(*message), first);
  }
  // Without this the test would pass even if every mutation were refused and the conversion never
  // ran.
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace veln::rpc::utils
