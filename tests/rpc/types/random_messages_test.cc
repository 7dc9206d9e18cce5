// Random messages through every incoming conversion: each ends in a value or in an error naming a
// field, never in a crash. Three sources: complete fixtures with random fields cleared or replaced
// by values near the rules' edges, fully random messages, and messages decoded from random bytes.
// Seeds are fixed, so a failure repeats; the suite is meant to run under the sanitizers too.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "rpc/proto/codec.h"
#include "rpc/utils/into_domain/effects.h"
#include "rpc/utils/into_domain/executed_transaction.h"
#include "tests/rpc/proto/random_message.h"
#include "tests/rpc/types/fixtures.h"
#include "types/debug/write.h"
#include "types/form/write.h"

namespace veln::rpc::utils {
namespace {

using namespace veln::rpc::types::testing;

// Rounds per test; the minimum counts checked at the end of two tests are a tenth of this, 300.
constexpr int kRounds = 3000;

// Replaces, clears or keeps each field of a message, recursively, drawing from values that sit on
// the conversions' edges.
class Perturber {
 public:
  // All choices come from this one generator, so adding or reordering a draw changes every later
  // message for the same seed.
  explicit Perturber(std::uint64_t seed) : rng_(seed) {}

  // Works on its own copy and leaves the caller's message alone. Fields() yields a tuple of field
  // descriptors, and the comma fold visits them from left to right, which keeps the order of draws
  // fixed.
  template <proto::Message M>
  M Perturb(M message) {
    std::apply([&](const auto&... entry) { (PerturbEntry(entry, message), ...); }, M::Fields());
    return message;
  }

 private:
  // Gives a number from 0 to n - 1. n must be at least 1, since 0 - 1 would wrap to the largest
  // value. The distribution's algorithm is left to the standard library, so a seed repeats its
  // messages only with the same library.
  std::uint64_t Below(std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_);
  }

  std::string Text() {
    // Mixes valid and nearly valid texts for every text field: hex of 64 and 65 digits, characters
    // outside the Base58 alphabet (0OIl), bytes that are not UTF-8, signs without digits, and
    // 2^127 - 1 with its negative. Most fail in one field and some pass in another.
    static const std::string kTexts[] = {
        "", "0x", "0x1", "1", "g", "0X1", kObjectIdText, std::string(64, 'F'),
        std::string(65, '1'), "0x" + std::string(65, 'a'), "\xC3\xA9", "\xFF\xFE", kDigestText,
        kZeroDigestText, std::string(44, 'z'), std::string(45, '1'), "0OIl", "Coin", "coin",
        "SystemState", "StakedVeln", "Target", "+5", "-0", "+", "-", " 5",
        "170141183460469231731687303715884105728", "-170141183460469231731687303715884105728",
        std::string(300, '9')};
    return kTexts[Below(std::size(kTexts))];
  }

  template <class T>
  T Number() {
    static constexpr std::int64_t kNumbers[] = {0,  1,  2,  3,  4,  5,  9,  17, 24, 36, 37, 38,
                                                41, 42, 44, 45, 47, 49, 52, 53, 54, 56, 57, 58};
    // One draw in four gives the largest value and one in four the smallest, which is 0 for
    // unsigned types; the other half come from the table.
    switch (Below(4)) {
      case 0:
        return std::numeric_limits<T>::max();
      case 1:
        return std::numeric_limits<T>::min();
      default:
        return static_cast<T>(kNumbers[Below(std::size(kNumbers))]);
    }
  }

  template <class T>
  T Value() {
    // bool must be tested first because it is also an integral type and would otherwise go to
    // Number.
    if constexpr (std::is_same_v<T, bool>) {
      return Below(2) == 0;
    } else if constexpr (std::is_integral_v<T>) {
      return Number<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      return Text();
    } else if constexpr (std::is_same_v<T, proto::Bytes>) {
      // One time in three the bytes are empty; otherwise the length is 0 to 63, so empty can come
      // up there too.
      proto::Bytes bytes(Below(3) == 0 ? 0 : Below(64));
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng_());
      return bytes;
    } else {
      // A nested message starts with nothing set, and each optional field is then filled with odds
      // of one in six, so it usually stays sparse and tends to lack required fields.
      return Perturb(T{});
    }
  }

  template <class T>
  void Change(std::optional<T>& field) {
    // Clears one time in six and replaces one time in six. In the other four a scalar stays as it
    // is, while a nested message that is present is perturbed in turn.
    switch (Below(6)) {
      case 0:
        field.reset();
        return;
      case 1:
        field = Value<T>();
        return;
      default:
        if constexpr (proto::Message<T>) {
          if (field) field = Perturb(*field);
        }
    }
  }

  template <class T>
  void Change(std::vector<T>& field) {
    switch (Below(6)) {
      case 0:
        field.clear();
        return;
      case 1:
        // Half the time a list that has elements gets a copy of its first one, to produce
        // duplicates. The empty check comes first because front() on an empty vector is undefined.
        field.push_back(field.empty() || Below(2) == 0 ? Value<T>() : field.front());
        return;
      default:
        if constexpr (proto::Message<T>) {
          for (T& element : field) element = Perturb(std::move(element));
        }
    }
  }

  template <auto P>
  void PerturbEntry(const proto::Field<P>&, typename proto::Field<P>::Class& message) {
    // P is a pointer to member carried in the descriptor's type, so the field is reached without
    // naming it, and Change is picked by whether it is an optional or a vector.
    Change(message.*P);
  }

  template <auto P>
  void PerturbEntry(const proto::Oneof<P>&, typename proto::Oneof<P>::Class& message) {
    auto& value = message.*P;
    // Resets the choice, sets alternative 1 or sets alternative 2, each one time in four, and
    // otherwise keeps it. Alternatives are picked by index, so both must be constructible from a
    // string.
    switch (Below(4)) {
      case 0:
        value = {};
        return;
      case 1:
        value.template emplace<1>(Text());
        return;
      case 2:
        value.template emplace<2>(Text());
        return;
      default:
        return;
    }
  }

  std::mt19937_64 rng_;
};

// A conversion's result is a value or an error naming a field; either way its texts can be made.
template <class R>
bool Check(const R& result) {
  // Returns whether there is a value, so callers can both count the result and guard their use of
  // it.
  if (result.ok()) return true;
  // rfind with position 0 looks only at the start of the text, so it returns 0 exactly when the
  // error begins with this prefix.
  EXPECT_EQ(result.error().to_string().rfind("error converting from protobuf: field: ", 0), 0u);
  EXPECT_FALSE(result.error().debug_string().empty());
  return false;
}

struct Tally {
  int converted = 0;
  int failed = 0;
  // The conditional yields the chosen counter itself, not a copy, so the increment lands on that
  // member.
  void Count(bool ok) { ++(ok ? converted : failed); }
};

void ConvertObject(const pb::Object& message, Tally& tally) {
  auto value = types::object::Object::try_from(message);
  tally.Count(Check(value));
  // The same message twice gives the set two equal keys, which exercises its handling of
  // duplicates. This result is checked but not tallied, so an object counts once per round.
  auto set = try_from(pb::ObjectSet{.objects = {message, message}});
  if (Check(set)) {
    for (const auto& [key, object] : *set) {
      EXPECT_FALSE(veln::types::form::ToText(object).empty());
      EXPECT_FALSE(veln::types::debug::ToString(object).empty());
    }
  }
}

void ConvertEffects(const pb::TransactionEffects& message, Tally& tally) {
  auto value = types::effects::TransactionEffects::try_from(message);
  tally.Count(Check(value));
  if (value.ok()) {
    // The value is moved from here and must not be used afterwards; it was tallied before this
    // point.
    auto domain = from(std::move(*value));
    EXPECT_FALSE(veln::types::form::ToText(domain).empty());
    // A reference into domain, which stays alive until the end of this block.
    const auto& status = std::get<0>(domain.value).value.status;
    EXPECT_FALSE(veln::types::debug::ToString(status).empty());
  }
  // The parts are also converted on their own from the message, so a failure elsewhere in the
  // whole does not keep them from being reached. One call can therefore add many counts to the
  // tally.
  for (const auto& changed : message.changed_objects) {
    tally.Count(Check(types::effects::ChangedObject::try_from(changed)));
  }
  for (const auto& unchanged : message.unchanged_shared_objects) {
    tally.Count(Check(types::effects::UnchangedSharedObject::try_from(unchanged)));
  }
  if (message.status) {
    auto status = types::execution_status::ExecutionStatus::try_from(*message.status);
    tally.Count(Check(status));
    if (status.ok()) {
      EXPECT_FALSE(veln::types::form::ToText(from(std::move(*status))).empty());
    }
  }
  if (message.fee) tally.Count(Check(types::fee::TransactionFee::try_from(*message.fee)));
}

void ConvertBalanceChange(const pb::BalanceChange& message, Tally& tally) {
  auto change = try_from(message);
  tally.Count(Check(change));
  if (change.ok()) {
    EXPECT_FALSE(veln::types::form::ToText(*change).empty());
  }
}

TEST(RandomMessages, PerturbedFixturesConvertOrFailWithAFieldError) {
  Perturber perturber(0x5eed0001);
  Tally tally;
  const pb::BalanceChange balance{.address = "0x1", .amount = "-5"};
  for (int round = 0; round < kRounds; ++round) {
    ConvertObject(perturber.Perturb(CompleteObject()), tally);
    pb::TransactionEffects effects = CompleteEffects();
    // The complete fixture has a successful status; this variant gives the error branch a starting
    // point that perturbation alone would seldom build.
    effects.status = pb::ExecutionStatus{.success = false, .error = pb::ExecutionError{.kind = 2}};
    // Even rounds start from the failed status and odd rounds from the successful one.
    ConvertEffects(perturber.Perturb(round % 2 == 0 ? effects : CompleteEffects()), tally);
    ConvertBalanceChange(perturber.Perturb(balance), tally);
  }
  // Both outcomes are reached, so the perturbations reach past the first field.
  EXPECT_GT(tally.converted, kRounds / 10);
  EXPECT_GT(tally.failed, kRounds / 10);
}

TEST(RandomMessages, FullyRandomMessagesConvertOrFailWithAFieldError) {
  proto::testing::RandomMessages random(0x5eed0002);
  Tally tally;
  for (int round = 0; round < kRounds; ++round) {
    ConvertObject(random.Make<pb::Object>(), tally);
    ConvertEffects(random.Make<pb::TransactionEffects>(), tally);
    ConvertBalanceChange(random.Make<pb::BalanceChange>(), tally);
  }
  // Only failures are required: messages built without a fixture often lack a required field, so
  // no number of successes is promised.
  EXPECT_GT(tally.failed, 0);
}

TEST(RandomMessages, MessagesDecodedFromRandomBytesConvertOrFailWithAFieldError) {
  std::mt19937_64 rng(0x5eed0003);
  Perturber perturber(0x5eed0004);
  Tally tally;
  for (int round = 0; round < kRounds; ++round) {
    // Encoded fixtures with random bytes flipped decode far more often than pure noise.
    proto::Bytes bytes = proto::Encode(perturber.Perturb(CompleteEffects()));
    // Overwrites 0 to 3 bytes, so some encodings stay intact. The empty check must come before the
    // modulo below, which would divide by zero for an empty encoding.
    for (int flips = static_cast<int>(rng() % 4); flips > 0 && !bytes.empty(); --flips) {
      bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
    }
    // Bytes that do not decode are skipped and not tallied; only decoded messages reach the
    // conversions.
    if (auto effects = proto::Decode<pb::TransactionEffects>(bytes); effects.ok()) {
      ConvertEffects(*effects, tally);
    }
    // Up to 63 bytes of pure noise, given to both decoders below.
    proto::Bytes noise(rng() % 64);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    if (auto object = proto::Decode<pb::Object>(noise); object.ok()) ConvertObject(*object, tally);
    if (auto change = proto::Decode<pb::BalanceChange>(noise); change.ok()) {
      ConvertBalanceChange(*change, tally);
    }
  }
  // Guards against a run that tests nothing: if nearly all inputs failed to decode, the
  // conversions would hardly be called and the test would pass without meaning.
  EXPECT_GT(tally.converted + tally.failed, kRounds / 10);
}

}  // namespace
}  // namespace veln::rpc::utils
