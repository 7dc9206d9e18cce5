// Value types and messages into domain records, checked through the records' Python form: the 50
// execution-failure kinds with their remapped positions and filled-in data, whole effects, object
// sets and balance changes.
#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include "rpc/utils/into_domain/effects.h"
#include "rpc/utils/into_domain/executed_transaction.h"
#include "tests/rpc/types/fixtures.h"
#include "types/debug/write.h"
#include "types/form/write.h"

namespace veln::rpc::utils {
namespace {

using namespace veln::rpc::types::testing;
using types::execution_status::ExecutionError;
using veln::types::ExecutionFailureStatus;
using veln::types::form::ToText;

// Expands the index pack into one list entry per variant alternative, so element i of the array
// holds alternative i in its value-initialised state. Each kind must therefore be constructible
// from empty braces, and a kind added to the variant joins the loop below without an edit here.
template <std::size_t... I>
std::array<ExecutionError, sizeof...(I)> EveryKind(std::index_sequence<I...>) {
  return {ExecutionError(std::variant_alternative_t<I, ExecutionError::Variant>{})...};
}

// Visits the held alternative and returns its static kName, so the view does not depend on the
// lifetime of the error passed in. The overload for the domain status works the same way, which
// lets one expectation compare the names from both sides of the conversion.
std::string_view KindName(const ExecutionError& error) {
  return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::kName; },
                    error.value);
}
std::string_view KindName(const ExecutionFailureStatus& status) {
  return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::kName; },
                    status.value);
}

// Runs each kind through from() with default data, checking the position and then the name. The
// two variants list the same kinds in nearly the same order, so a conversion that copied the index
// blindly would be right almost everywhere and wrong for three kinds.
TEST(ExecutionFailureConversion, KindsKeepTheirNamesAndThreePositionsMove) {
  const auto kinds = EveryKind(std::make_index_sequence<ExecutionError::kKindCount>());
  for (std::size_t index = 0; index < kinds.size(); ++index) {
    // Three neighbours rotate: 36 goes to 37, 37 to 38, and 38 back to 36. Every other index maps
    // to itself, for example 35 to 35.
    const std::size_t expected = index == 36 ? 37 : index == 37 ? 38 : index == 38 ? 36 : index;
    ExecutionFailureStatus status = from(kinds[index]);
    EXPECT_EQ(status.index(), expected) << index;
    // Position 49 is Other, which becomes a differently named domain kind, so its position is
    // compared but its name is not. Its text is checked in the next test.
    if (index != 49) {
      EXPECT_EQ(KindName(status), KindName(kinds[index])) << index;
    }
  }
}

// Covers the kinds for which the domain record holds more than the value type, or holds it in
// another form, alongside plain ones that are copied field by field.
TEST(ExecutionFailureConversion, DataIsFilledInAsTheDomainNeedsIt) {
  namespace kind = types::execution_status::kind;
  // Short hex is padded on the left, so 0xab stands for 62 zeros followed by "ab", which is the
  // 64-digit text that the expected strings are built from.
  const auto id = *types::address::Address::from_str("0xab");
  const std::string id_text = std::string(62, '0') + "ab";
  struct Case {
    const char* name;
    ExecutionError error;
    std::string python;
  };
  // The single ID of InvalidOwnership fills three fields: object_id prints with a 0x prefix, while
  // both owners print the same digits without one. Scores become one-element tensors with
  // little-endian float bytes: 0.5f is 0x3F000000, giving [0, 0, 0, 63], and 0.25f is 0x3E800000,
  // giving [0, 0, 128, 62].
  const Case cases[] = {
      {"owners are the ID's bytes", kind::InvalidOwnership{id},
       "{'InvalidOwnership': {'object_id': '0x" + id_text + "', 'expected_owner': '" + id_text +
           "', 'actual_owner': '" + id_text + "'}}"},
      {"object types are Coin", kind::InvalidObjectType{id},
       "{'InvalidObjectType': {'object_id': '0x" + id_text +
           "', 'expected_type': 'Coin', 'actual_type': 'Coin'}}"},
      {"object not found", kind::ObjectNotFound{id},
       "{'ObjectNotFound': {'object_id': '0x" + id_text + "'}}"},
      {"two IDs in order", kind::ModelNotInTarget{id, {}},
       "{'ModelNotInTarget': {'model_id': '0x" + id_text + "', 'target_id': '0x" +
           std::string(64, '0') + "'}}"},
      {"two numbers in order", kind::DataExceedsMaxSize{7, 9},
       "{'DataExceedsMaxSize': {'size': 7, 'max_size': 9}}"},
      {"text", kind::InvalidArguments{"why"}, "{'InvalidArguments': {'reason': 'why'}}"},
      {"unit", kind::InsufficientEmissionBalance{}, "'InsufficientEmissionBalance'"},
      {"scores become tensors", kind::DistanceExceedsThreshold{0.5f, 0.25f},
       "{'DistanceExceedsThreshold': {'score': {'dtype': 0, 'bytes': [0, 0, 0, 63], "
       "'shape': [1]}, 'threshold': {'dtype': 0, 'bytes': [0, 0, 128, 62], 'shape': [1]}}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToText(from(c.error)), c.python) << c.name;
  }
  // Other turns into a VelnError wrapping GenericAuthorityError. The kind's name is lost on the
  // way, but its message must survive.
  EXPECT_EQ(veln::types::debug::ToString(from(kind::Other{"Other error"})),
            "VelnError(GenericAuthorityError { error: \"Other error\" })");
  // The status is kept in a named variable because get_if returns a pointer into it. Both scores
  // are powers of two and exact in binary, so plain equality is enough after the trip through
  // tensor bytes.
  const auto scores = from(kind::DistanceExceedsThreshold{0.5f, 0.25f});
  const auto* distance = scores.get_if<veln::types::execution_failure::DistanceExceedsThreshold>();
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(*distance->first.as_scalar(), 0.5f);
  EXPECT_EQ(*distance->second.as_scalar(), 0.25f);
}

// Chains both conversions, message to value type and value type to domain record, and compares one
// complete text, so a field dropped or swapped in either step shows up.
TEST(EffectsConversion, MessageToValueToDomainKeepsEveryField) {
  pb::TransactionEffects message = CompleteEffects();
  // Kind number 44 passes through two renumberings: it becomes position 36 in the value type and
  // position 37 in the domain variant, and must still print as InsufficientEmissionBalance.
  message.status = pb::ExecutionStatus{.success = false, .error = pb::ExecutionError{.kind = 44}};
  // State 1 on both sides means NotExist, so version, digest and owner can stay absent. The entry
  // is appended and must come out second, after the fixture's object.
  message.changed_objects.push_back({.object_id = "0x7",
                                     .input_state = 1,
                                     .output_state = 1,
                                     .id_operation = 1});
  // Kind 4 is Cancelled, which carries a version and no digest, so the digest is left out here.
  message.unchanged_shared_objects.push_back({.kind = 4, .object_id = "0x6", .version = 10});
  auto value = types::effects::TransactionEffects::try_from(message);
  ASSERT_TRUE(value.ok()) << value.error().to_string();
  const std::string id = "0x" + std::string(64, '1');
  const std::string two = std::string(63, '0') + "2";
  const std::string zero_digest(32, '1');
  // The conversion consumes the value, so nothing may read it afterwards. In the expected text the
  // lamport version 8 appears as 'version', object IDs carry a 0x prefix and owner addresses do
  // not.
  EXPECT_EQ(
      ToText(from(std::move(*value))),
      "{'V1': {'status': {'Failure': {'error': 'InsufficientEmissionBalance'}}, "
      "'executed_epoch': 5, "
      "'transaction_fee': {'base_fee': 1, 'operation_fee': 2, 'value_fee': 3, 'total_fee': 6}, "
      "'transaction_digest': '" + kDigestText + "', 'gas_object_index': 0, "
      "'dependencies': ['" + zero_digest + "', '" + kDigestText + "'], 'version': 8, "
      "'changed_objects': [('" + id + "', {'input_state': {'Exist': ((4, '" + kDigestText +
          "'), {'Shared': {'initial_shared_version': 3}})}, "
      "'output_state': {'ObjectWrite': ('" + zero_digest + "', {'AddressOwner': '" + two +
          "'})}, 'id_operation': 'Created'}), "
      "('0x" + std::string(63, '0') + "7', {'input_state': 'NotExist', "
      "'output_state': 'NotExist', 'id_operation': 'None'})], "
      "'unchanged_shared_objects': [('0x" + std::string(63, '0') + "5', {'ReadOnlyRoot': (2, '" +
          kDigestText + "')}), ('0x" + std::string(63, '0') + "6', {'Cancelled': 10})]}}");
}

// Compares variant indexes directly, since MutateDeleted, ReadDeleted and Cancelled each carry
// just a version and could be swapped without a type error.
TEST(EffectsConversion, UnchangedKindsKeepTheirPositions) {
  namespace fx = types::effects;
  const fx::UnchangedSharedObjectKind kinds[] = {fx::ReadOnlyRoot{1, {}}, fx::MutateDeleted{2},
                                                 fx::ReadDeleted{3}, fx::Cancelled{4}};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    // A fresh value is built in each round because from() takes it by move.
    fx::TransactionEffects value{.status = types::execution_status::Success{}};
    value.unchanged_shared_objects.push_back({{}, kinds[i]});
    auto domain = from(std::move(value));
    // Alternative 0 is the V1 record. Each unchanged entry is a pair of object ID and kind, so
    // second is the variant whose index must equal i.
    const auto& v1 = std::get<0>(domain.value).value;
    EXPECT_EQ(v1.unchanged_shared_objects[0].second.index(), i);
  }
}

// The message carries the ID and the contents separately, while the domain object stores them as
// one byte string with the ID first. An ID of 64 hex ones is 32 bytes of 0x11, followed here by
// the message's own bytes 1, 2 and 3.
TEST(ObjectSetConversion, ObjectsGetTheirIdBackInFrontOfTheContents) {
  pb::ObjectSet message{.objects = {CompleteObject()}};
  message.objects[0].owner = pb::Owner{.kind = 3};
  auto set = try_from(message);
  ASSERT_TRUE(set.ok()) << set.error().to_string();
  ASSERT_EQ(set->size(), 1u);
  const std::string id = "0x" + std::string(64, '1');
  EXPECT_EQ(ToText(set->begin()->second),
            "{'data': {'object_type': 'Coin', 'version': 7, 'contents': b'" +
                [] {
                  // Builds the printed escape, four literal characters per byte, 32 times over for
                  // the 32 bytes of the ID.
                  std::string escaped;
                  for (int i = 0; i < 32; ++i) escaped += "\\x11";
                  return escaped;
                }() +
                "\\x01\\x02\\x03'}, 'owner': 'Immutable', 'previous_transaction': '" +
                kDigestText + "'}");
}

// All three objects share one ID, so they need the distinct versions 7, 8 and 9 to remain separate
// entries in the set.
TEST(ObjectSetConversion, EmptyContentsAndOwnerKinds) {
  pb::ObjectSet message{.objects = {CompleteObject(), CompleteObject(), CompleteObject()}};
  // Contents that are present but empty are accepted, unlike an absent required field. The rebuilt
  // contents are then exactly the 32 ID bytes.
  message.objects[0].contents = proto::Bytes{};
  message.objects[1].version = 8;
  message.objects[1].owner = pb::Owner{.kind = 2, .version = 4};
  message.objects[2].version = 9;
  auto set = try_from(message);
  ASSERT_TRUE(set.ok()) << set.error().to_string();
  const auto id = *veln::types::ObjectID::from_str("0x" + std::string(64, '1'));
  // Lookup is by ID and version together. The pointer is asserted before use because a miss would
  // otherwise be dereferenced.
  const auto* empty = set->get(id, veln::types::Version{7});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ((*empty)->data.all_contents(),
            std::vector<std::uint8_t>(id.bytes().begin(), id.bytes().end()));
  EXPECT_EQ(ToText((*set->get(id, veln::types::Version{8}))->owner),
            "{'Shared': {'initial_shared_version': 4}}");
  EXPECT_EQ(ToText((*set->get(id, veln::types::Version{9}))->owner),
            "{'AddressOwner': '" + std::string(63, '0') + "2'}");
  // A coin's balance is read from the rebuilt contents.
  EXPECT_FALSE(set->get(id, veln::types::Version{9})->as_coin().has_value());
}

// Entries are keyed by ID and version, so the second object replaces the first: two go in, one
// comes out, and its type is Target.
TEST(ObjectSetConversion, SameIdAndVersionKeepsTheLaterObject) {
  pb::ObjectSet message{.objects = {CompleteObject(), CompleteObject()}};
  message.objects[1].object_type = "Target";
  auto set = try_from(message);
  ASSERT_TRUE(set.ok());
  ASSERT_EQ(set->size(), 1u);
  EXPECT_EQ(set->begin()->second->data.object_type().name(), "Target");
  // An empty message is valid input and gives an empty set, not an error.
  EXPECT_TRUE(try_from(pb::ObjectSet{})->empty());
}

// One bad object fails the whole conversion even though the first object is fine; no partial set
// is returned.
TEST(ObjectSetConversion, AFailingObjectFailsTheSetAsInvalidObject) {
  pb::ObjectSet message{.objects = {CompleteObject(), CompleteObject()}};
  message.objects[1].version.reset();
  auto set = try_from(message);
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error().to_string(), Invalid("object", Missing("version")));
  // The outer error names "object" and keeps the original as its nested source. Both levels are
  // asserted before the inner text is read, since either may be absent.
  ASSERT_TRUE(set.error().source().has_value());
  ASSERT_NE(set.error().source()->nested(), nullptr);
  EXPECT_EQ(set.error().source()->nested()->to_string(), Missing("version"));
}

// Amounts travel as decimal text and become signed 128-bit integers, while the address loses its
// 0x prefix when printed.
TEST(BalanceChangeConversion, AddressAndSigned128BitAmount) {
  const std::string address = "0x" + std::string(62, '0') + "2a";
  const std::string hex = std::string(62, '0') + "2a";
  struct Case {
    std::string amount;
    std::string python;
  };
  // A leading plus, leading zeros and a negative zero are all accepted and normalised. The last
  // two rows are the exact limits, 2^127 - 1 and -2^127; the negative one has no positive
  // counterpart, so parsing the digits first and negating later would overflow.
  const Case cases[] = {
      {"+5", "5"},
      {"-5", "-5"},
      {"0", "0"},
      {"-0", "0"},
      {"007", "7"},
      {"170141183460469231731687303715884105727", "170141183460469231731687303715884105727"},
      {"-170141183460469231731687303715884105728", "-170141183460469231731687303715884105728"},
  };
  for (const Case& c : cases) {
    auto change = try_from(pb::BalanceChange{.address = address, .amount = c.amount});
    ASSERT_TRUE(change.ok()) << c.amount << ": " << change.error().to_string();
    EXPECT_EQ(ToText(*change), "{'address': '" + hex + "', 'amount': " + c.python + "}");
  }
  const auto negative = try_from(pb::BalanceChange{.address = address, .amount = "-5"});
  EXPECT_EQ(veln::types::debug::ToString(*negative),
            "BalanceChange { address: " + hex + ", amount: -5 }");
}

// Checks which field an error names and the order of judgement: the address is fully checked
// before the amount is looked at.
TEST(BalanceChangeConversion, FailuresNameTheField) {
  const std::string address = "0x2";
  const std::string bad_digit = Invalid("amount", "invalid digit found in string");
  struct Case {
    const char* name;
    pb::BalanceChange message;
    std::string error;
  };
  // The prefix is required here: "0x2" converts but "2" does not. Two rows sit one step past the
  // 128-bit limits. In the final row 40 nines overflow before the scan reaches the "x", so the
  // size error wins over the bad digit. An empty amount has its own message, whereas a lone sign
  // counts as a bad digit.
  const Case cases[] = {
      {"address absent", {.amount = "1"}, Missing("address")},
      {"address without prefix and short", {.address = "2", .amount = "1"},
       Invalid("address", "Unable to parse AccountAddress (must be hex string of length 32)")},
      {"address too long", {.address = "0x" + std::string(65, '1'), .amount = "1"},
       Invalid("address", "Unable to parse AccountAddress (must be hex string of length 32)")},
      {"address judged before amount", {.address = "zz"},
       Invalid("address", "Unable to parse AccountAddress (must be hex string of length 32)")},
      {"amount absent", {.address = address}, Missing("amount")},
      {"empty", {.address = address, .amount = ""},
       Invalid("amount", "cannot parse integer from empty string")},
      {"lone plus", {.address = address, .amount = "+"}, bad_digit},
      {"lone minus", {.address = address, .amount = "-"}, bad_digit},
      {"two signs", {.address = address, .amount = "+-1"}, bad_digit},
      {"leading blank", {.address = address, .amount = " 5"}, bad_digit},
      {"trailing blank", {.address = address, .amount = "5 "}, bad_digit},
      {"underscore", {.address = address, .amount = "1_000"}, bad_digit},
      {"decimal point", {.address = address, .amount = "1.0"}, bad_digit},
      {"non-ASCII digit", {.address = address, .amount = "\xD9\xA1"}, bad_digit},
      {"above the largest", {.address = address, .amount = "170141183460469231731687303715884105728"},
       Invalid("amount", "number too large to fit in target type")},
      {"below the smallest",
       {.address = address, .amount = "-170141183460469231731687303715884105729"},
       Invalid("amount", "number too small to fit in target type")},
      {"overflow before a bad digit",
       {.address = address, .amount = std::string(40, '9') + "x"},
       Invalid("amount", "number too large to fit in target type")},
  };
  for (const Case& c : cases) {
    auto change = try_from(c.message);
    ASSERT_FALSE(change.ok()) << c.name;
    EXPECT_EQ(change.error().to_string(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace veln::rpc::utils
