// Transaction effects and the execution status: their Python forms and the debug texts that
// failed executions report, over the edge cases users meet (success, gas, ownership, nested chain
// errors, created and deleted objects, empty lists).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/types/chain_samples.h"
#include "types/debug/write.h"
#include "types/effects/transaction_effects.h"
#include "types/form/write.h"

namespace veln::types {
namespace {

using testing::Address;
using testing::Base58Of;
using testing::Filled32;
using testing::HexOf;
using testing::Id;

// Takes the variant of all failure kinds, so a caller can pass one kind such as InsufficientGas{}
// and let it convert at the call. The wrapped failure converts again to ExecutionStatus on return,
// which gives the writers the same type that a success has.
ExecutionStatus Failed(ExecutionFailureStatus error) { return ExecutionFailure{std::move(error)}; }

// One value with both texts expected of it. Keeping the two side by side shows where the writers
// differ: quoting, optional values and tensors. The name only labels a failed expectation.
struct StatusCase {
  const char* name;
  ExecutionStatus status;
  std::string python;
  std::string debug;
};

// Each row goes through both writers. The expectations don't abort, so one wrong row still lets
// the later rows report.
TEST(ExecutionStatus, PythonFormsAndDebugTexts) {
  namespace f = execution_failure;
  // Object IDs carry the 0x prefix in both forms, while addresses are written as bare digits. The
  // prefix therefore belongs to this string and must not be added to owner.
  const std::string id = "0x" + HexOf(0x11);
  const std::string owner = HexOf(0x22);
  // Two rows depend on escaping and byte order. The Python text is in single quotes, so it leaves
  // the double quotes of the reason alone and escapes only the line feed, whereas the debug text
  // escapes both. The float 1.0 is 0x3F800000, stored little-endian as 0, 0, 128, 63. Python lists
  // all four bytes and gives the dtype as 0, while the debug text stops after three bytes, adds
  // the length 4 and names the dtype F32. A scalar has shape [1].
  const std::vector<StatusCase> cases = {
      {"success is a str", ExecutionSuccess{}, "'Success'", "Success"},
      {"a unit failure kind", Failed(f::InsufficientGas{}),
       "{'Failure': {'error': 'InsufficientGas'}}", "Failure { error: InsufficientGas }"},
      {"a struct failure kind", Failed(f::TargetExpired{3, 5}),
       "{'Failure': {'error': {'TargetExpired': {'generation_epoch': 3, 'current_epoch': 5}}}}",
       "Failure { error: TargetExpired { generation_epoch: 3, current_epoch: 5 } }"},
      {"ownership without an actual owner",
       Failed(f::InvalidOwnership{Id(0x11), Address(0x22), std::nullopt}),
       "{'Failure': {'error': {'InvalidOwnership': {'object_id': '" + id +
           "', 'expected_owner': '" + owner + "', 'actual_owner': None}}}}",
       "Failure { error: InvalidOwnership { object_id: " + id + ", expected_owner: " + owner +
           ", actual_owner: None } }"},
      {"ownership with an actual owner",
       Failed(f::InvalidOwnership{Id(0x11), Address(0x22), Address(0x33)}),
       "{'Failure': {'error': {'InvalidOwnership': {'object_id': '" + id +
           "', 'expected_owner': '" + owner + "', 'actual_owner': '" + HexOf(0x33) + "'}}}}",
       "Failure { error: InvalidOwnership { object_id: " + id + ", expected_owner: " + owner +
           ", actual_owner: Some(" + HexOf(0x33) + ") } }"},
      {"quote and line feed in a reason", Failed(f::InvalidArguments{"bad \"x\"\nnext"}),
       "{'Failure': {'error': {'InvalidArguments': {'reason': 'bad \"x\"\\nnext'}}}}",
       "Failure { error: InvalidArguments { reason: \"bad \\\"x\\\"\\nnext\" } }"},
      {"object types by name", Failed(f::InvalidObjectType{Id(0x11), CoinType{}, TargetType{}}),
       "{'Failure': {'error': {'InvalidObjectType': {'object_id': '" + id +
           "', 'expected_type': 'Coin', 'actual_type': 'Target'}}}}",
       "Failure { error: InvalidObjectType { object_id: " + id +
           ", expected_type: Coin, actual_type: Target } }"},
      {"tensors in a failure",
       Failed(f::DistanceExceedsThreshold{VelnTensor::scalar(1.0f), VelnTensor::scalar(0.0f)}),
       "{'Failure': {'error': {'DistanceExceedsThreshold': {'score': {'dtype': 0, 'bytes': [0, 0, "
       "128, 63], 'shape': [1]}, 'threshold': {'dtype': 0, 'bytes': [0, 0, 0, 0], 'shape': "
       "[1]}}}}}",
       "Failure { error: DistanceExceedsThreshold { score: VelnTensor(TensorData { bytes: Bytes { "
       "data: [0, 0, 128, ...], len: 4 }, shape: [1], dtype: F32 }), threshold: VelnTensor("
       "TensorData { bytes: Bytes { data: [0, 0, 0, ...], len: 4 }, shape: [1], dtype: F32 }) } }"},
      {"a chain error nests whole",
       Failed(f::VelnError{chain_error::GenericAuthorityError{"no quorum"}}),
       "{'Failure': {'error': {'VelnError': {'GenericAuthorityError': {'error': 'no quorum'}}}}}",
       "Failure { error: VelnError(GenericAuthorityError { error: \"no quorum\" }) }"},
      {"the chain error's ObjectNotFound has a version",
       Failed(f::VelnError{chain_error::ObjectNotFound{Id(0x11), std::nullopt}}),
       "{'Failure': {'error': {'VelnError': {'ObjectNotFound': {'object_id': '" + id +
           "', 'version': None}}}}}",
       "Failure { error: VelnError(ObjectNotFound { object_id: " + id + ", version: None }) }"},
      {"the failure's ObjectNotFound has none", Failed(f::ObjectNotFound{Id(0x11)}),
       "{'Failure': {'error': {'ObjectNotFound': {'object_id': '" + id + "'}}}}",
       "Failure { error: ObjectNotFound { object_id: " + id + " } }"},
  };
  for (const StatusCase& c : cases) {
    // A kind without fields is a bare string, and a kind with fields is a dict with the kind's
    // name as its one key. That is why 'InsufficientGas' stands alone while TargetExpired opens a
    // nested dict.
    EXPECT_EQ(form::ToText(c.status), c.python) << c.name;
    // An optional value appears as None or Some(...) here, where the Python form writes the plain
    // value. A wrapped chain error sits in parentheses, and a kind with named fields uses braces.
    EXPECT_EQ(debug::ToString(c.status), c.debug) << c.name;
  }
}

TEST(TransactionEffects, EmptyListsAndNoGasObject) {
  // The status, gas index and three lists are left at their defaults on purpose. The expected text
  // thus also fixes that fresh effects mean success, no gas object and empty lists.
  TransactionEffectsV1 effects;
  effects.executed_epoch = 4;
  // The four amounts differ, so a swap of two fields shows up in the text. The total is 7 although
  // the parts add up to 6, which proves that the stored total is written and not a sum worked out
  // by the writer.
  effects.transaction_fee = {1, 2, 3, 7};
  effects.transaction_digest = Filled32<TransactionDigest>(0x01);
  effects.version = 9;
  // The outer 'V1' key comes from the versioned wrapper built here. The next test writes the inner
  // struct directly, and its text has no such key.
  EXPECT_EQ(
      form::ToText(TransactionEffects(record::NewtypeKind<"V1", TransactionEffectsV1>{effects})),
      "{'V1': {'status': 'Success', 'executed_epoch': 4, 'transaction_fee': {'base_fee': 1, "
      "'operation_fee': 2, 'value_fee': 3, 'total_fee': 7}, 'transaction_digest': '" +
          Base58Of(0x01) +
          "', 'gas_object_index': None, 'dependencies': [], 'version': 9, "
          "'changed_objects': [], 'unchanged_shared_objects': []}}");
}

TEST(TransactionEffects, ChangedAndUnchangedObjects) {
  TransactionEffectsV1 effects;
  effects.status = Failed(execution_failure::InsufficientGas{});
  // Zero is a valid index and must appear as 0. A writer that tested the number instead of the
  // presence of a value would print None.
  effects.gas_object_index = 0;
  // Two different digests show that the list keeps its order.
  effects.dependencies = {Filled32<TransactionDigest>(0x02), Filled32<TransactionDigest>(0x03)};
  // The same digest serves the written objects, the input states and the read-only root, so a
  // single Base58 string covers all of them in the expected text.
  const auto digest = Filled32<ObjectDigest>(0x04);
  const Owner owner = AddressOwner{Address(0x22)};
  // The rows cover a created object with no input, a deleted shared object with no output, and an
  // immutable object that exists on both sides. An existing input holds a version and digest pair
  // plus the owner, so it is written as a tuple within a tuple: ((5, digest), owner).
  effects.changed_objects = {
      {Id(0x11),
       ObjectChange{ChangeInputNotExist{}, ChangeObjectWrite{digest, owner}, IdOperationCreated{}}},
      {Id(0x12), ObjectChange{ChangeInputExist{{5, digest}, SharedOwner{Version{2}}},
                              ChangeOutputNotExist{}, IdOperationDeleted{}}},
      {Id(0x13), ObjectChange{ChangeInputExist{{6, digest}, ImmutableOwner{}},
                              ChangeObjectWrite{digest, ImmutableOwner{}}, IdOperationNone{}}}};
  // ReadOnlyRoot carries a version and a digest and is written as a tuple. The other three kinds
  // carry one number, written without parentheses.
  effects.unchanged_shared_objects = {
      {Id(0x14), record::PairKind<"ReadOnlyRoot", std::uint64_t, ObjectDigest>{8, digest}},
      {Id(0x15), record::NewtypeKind<"MutateDeleted", std::uint64_t>{9}},
      {Id(0x16), record::NewtypeKind<"ReadDeleted", std::uint64_t>{10}},
      {Id(0x17), record::NewtypeKind<"Cancelled", std::uint64_t>{11}}};

  const std::string d = Base58Of(0x04);
  const std::string text = form::ToText(effects);
  // The epoch, fees, transaction digest and version were never set, so this part fixes their
  // defaults as zeros. The all-zero digest still gets its Base58 text and not None.
  const std::string expected_start =
      "{'status': {'Failure': {'error': 'InsufficientGas'}}, 'executed_epoch': 0, "
      "'transaction_fee': {'base_fee': 0, 'operation_fee': 0, 'value_fee': 0, 'total_fee': 0}, "
      "'transaction_digest': '" +
      Base58Of(0x00) + "', 'gas_object_index': 0, 'dependencies': ['" + Base58Of(0x02) + "', '" +
      Base58Of(0x03) + "'], 'version': 0, ";
  // The id_operation 'None' is the name of a kind and therefore quoted, unlike the bare None of an
  // absent gas index. Owners without fields, such as 'Immutable', are plain strings in the same
  // way.
  const std::string expected_changes =
      "'changed_objects': [('0x" + HexOf(0x11) +
      "', {'input_state': 'NotExist', 'output_state': {'ObjectWrite': ('" + d +
      "', {'AddressOwner': '" + HexOf(0x22) + "'})}, 'id_operation': 'Created'}), ('0x" +
      HexOf(0x12) + "', {'input_state': {'Exist': ((5, '" + d +
      "'), {'Shared': {'initial_shared_version': 2}})}, 'output_state': 'NotExist', "
      "'id_operation': 'Deleted'}), ('0x" +
      HexOf(0x13) + "', {'input_state': {'Exist': ((6, '" + d +
      "'), 'Immutable')}, 'output_state': {'ObjectWrite': ('" + d +
      "', 'Immutable')}, 'id_operation': 'None'})], ";
  const std::string expected_unchanged =
      "'unchanged_shared_objects': [('0x" + HexOf(0x14) + "', {'ReadOnlyRoot': (8, '" + d +
      "')}), ('0x" + HexOf(0x15) + "', {'MutateDeleted': 9}), ('0x" + HexOf(0x16) +
      "', {'ReadDeleted': 10}), ('0x" + HexOf(0x17) + "', {'Cancelled': 11})]}";
  // Comparing the whole text, not pieces of it, also fixes the order of the fields and the
  // separators between them.
  EXPECT_EQ(text, expected_start + expected_changes + expected_unchanged);
}

}  // namespace
}  // namespace veln::types
