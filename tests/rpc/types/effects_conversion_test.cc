// Effects, changed and unchanged objects, fees, execution statuses and execution errors into their
// value types: complete messages convert, missing and invalid fields are named, and every kind
// number of an execution error lands on its kind.
#include <gtest/gtest.h>

#include <array>

#include "rpc/types/effects.h"
#include "tests/rpc/types/fixtures.h"
#include "types/debug/write.h"

namespace veln::rpc::types {
namespace {

using namespace veln::rpc::types::testing;
using execution_status::ExecutionError;
using execution_status::ExecutionStatus;

// Dereferences the parse result without a check, so it is meant for literals known to be well
// formed. DigestOf makes the same assumption.
address::Address AddressOf(const std::string& text) { return *address::Address::from_str(text); }
digest::Digest DigestOf(const std::string& text) { return *digest::Digest::from_str(text); }

// Reduces a conversion to one string: the error text, or "converted" on success. The marker lets a
// table row state that a change to the message has no effect. V must be named by the caller, while
// M is deduced from the message.
template <class V, class M>
std::string ErrorOf(const M& message) {
  auto converted = V::try_from(message);
  if (converted.ok()) return "converted";
  return converted.error().to_string();
}

// Applies one change per case and compares the resulting error text. The complete message has to
// convert on its own, otherwise every row could report the same unrelated error; this helper does
// not check that itself.
template <class V, class M>
void ExpectBreaks(const M& complete, const std::vector<BreakCase<M>>& cases) {
  for (const auto& c : cases) {
    // Each case starts from a new copy, so the damage done by one row cannot leak into the next.
    M message = complete;
    c.change(message);
    EXPECT_EQ(ErrorOf<V>(message), c.error) << c.name;
  }
}

// Presence is what counts, not the value: a total of 0 is accepted beside parts 1, 2 and 3, so the
// conversion neither rejects zero nor compares the total with the sum. With all four amounts gone,
// base_fee is reported because it is read first.
TEST(TransactionFeeFromMessage, EveryAmountIsRequiredInOrder) {
  using M = pb::TransactionFee;
  const M complete{.base_fee = 1, .operation_fee = 2, .value_fee = 3, .total_fee = 0};
  auto fee = fee::TransactionFee::try_from(complete);
  ASSERT_TRUE(fee.ok());
  EXPECT_EQ(*fee, (fee::TransactionFee{1, 2, 3, 0}));
  ExpectBreaks<fee::TransactionFee, M>(
      complete, {{"base", [](M& m) { m.base_fee.reset(); }, Missing("base_fee")},
                 {"operation", [](M& m) { m.operation_fee.reset(); }, Missing("operation_fee")},
                 {"value", [](M& m) { m.value_fee.reset(); }, Missing("value_fee")},
                 {"total", [](M& m) { m.total_fee.reset(); }, Missing("total_fee")},
                 {"all", [](M& m) { m = M{}; }, Missing("base_fee")}});
}

// Compares the whole converted object at once, covering the ID, both states with their owners, and
// the ID operation.
TEST(ChangedObjectFromMessage, CompleteMessageConverts) {
  auto changed = effects::ChangedObject::try_from(CompleteChangedObject());
  ASSERT_TRUE(changed.ok()) << changed.error().to_string();
  // The input state keeps version 4 with its digest and owner, while the written output state
  // holds a digest and an owner but no version.
  const effects::ChangedObject expected{
      AddressOf(kObjectIdText),
      effects::InputExist{4, DigestOf(kDigestText), object::Owner{object::SharedOwner{3}}},
      effects::ObjectWrite{DigestOf(kZeroDigestText), object::Owner{AddressOf(kOwnerText)}},
      effects::IdOperation::kCreated};
  EXPECT_EQ(*changed, expected);
}

// State number 1 selects NotExist on both sides. Version, digest and owner are all absent here, so
// the conversion would fail if it read them before looking at the state. Number 3 is the deleting
// ID operation.
TEST(ChangedObjectFromMessage, NotExistReadsNoStateFields) {
  const pb::ChangedObject message{
      .object_id = "0x1", .input_state = 1, .output_state = 1, .id_operation = 3};
  auto changed = effects::ChangedObject::try_from(message);
  ASSERT_TRUE(changed.ok()) << changed.error().to_string();
  EXPECT_TRUE(std::holds_alternative<effects::InputNotExist>(changed->input_state));
  EXPECT_TRUE(std::holds_alternative<effects::OutputNotExist>(changed->output_state));
  EXPECT_EQ(changed->id_operation, effects::IdOperation::kDeleted);
}

// Pins down how errors are named. An absent input_version is reported as "version", but a
// malformed input_digest is reported under its full name.
TEST(ChangedObjectFromMessage, MissingStateFieldsUseShortNamesInvalidOnesThePrefix) {
  using M = pb::ChangedObject;
  // An absent state or ID operation counts as an unknown number and gives an invalid-field error,
  // not a missing one. An empty digest string is present and therefore invalid. Owner errors come
  // through without a wrapper, so a bad input_owner is reported as "address" or "kind". The digest
  // "0OIl" consists of the four characters that Base58 leaves out. The output_version row expects
  // "converted" because that field is ignored.
  ExpectBreaks<effects::ChangedObject, M>(
      CompleteChangedObject(),
      {{"object_id absent", [](M& m) { m.object_id.reset(); }, Missing("object_id")},
       {"object_id bad", [](M& m) { m.object_id = "xyz"; }, Invalid("object_id", kBadAddress)},
       {"input_state absent", [](M& m) { m.input_state.reset(); },
        Invalid("input_state", "unknown InputObjectState")},
       {"input_state 0", [](M& m) { m.input_state = 0; },
        Invalid("input_state", "unknown InputObjectState")},
       {"input_state 3", [](M& m) { m.input_state = 3; },
        Invalid("input_state", "unknown InputObjectState")},
       {"input_version absent", [](M& m) { m.input_version.reset(); }, Missing("version")},
       {"input_digest absent", [](M& m) { m.input_digest.reset(); }, Missing("digest")},
       {"input_digest bad", [](M& m) { m.input_digest = ""; },
        Invalid("input_digest", kBadDigest)},
       {"input_owner absent", [](M& m) { m.input_owner.reset(); }, Missing("owner")},
       {"input_owner bad", [](M& m) { m.input_owner = pb::Owner{.kind = 1}; },
        Invalid("address", kBadAddress)},
       {"output_state absent", [](M& m) { m.output_state.reset(); },
        Invalid("output_state", "unknown OutputObjectState")},
       {"output_state 9", [](M& m) { m.output_state = 9; },
        Invalid("output_state", "unknown OutputObjectState")},
       {"output_digest absent", [](M& m) { m.output_digest.reset(); }, Missing("digest")},
       {"output_digest bad", [](M& m) { m.output_digest = "0OIl"; },
        Invalid("output_digest", kBadDigest)},
       {"output_owner absent", [](M& m) { m.output_owner.reset(); }, Missing("owner")},
       {"output_owner bad", [](M& m) { m.output_owner = pb::Owner{}; },
        Invalid("kind", "unknown OwnerKind")},
       {"output_version is not read", [](M& m) { m.output_version.reset(); }, "converted"},
       {"id_operation absent", [](M& m) { m.id_operation.reset(); },
        Invalid("id_operation", "unknown IdOperation")},
       {"id_operation 4", [](M& m) { m.id_operation = 4; },
        Invalid("id_operation", "unknown IdOperation")}});
}

// Kinds 1 to 4 all need a version, but kind 1 alone needs a digest as well.
TEST(UnchangedSharedObjectFromMessage, KindsAndTheirFields) {
  using M = pb::UnchangedSharedObject;
  struct Case {
    M message;
    effects::UnchangedSharedObjectKind kind;
  };
  // The third row carries a digest that would not parse, which proves that ReadDeleted ignores the
  // field.
  const Case cases[] = {
      {{.kind = 1, .object_id = "0x1", .version = 3, .digest = kDigestText},
       effects::ReadOnlyRoot{3, DigestOf(kDigestText)}},
      {{.kind = 2, .object_id = "0x1", .version = 4}, effects::MutateDeleted{4}},
      {{.kind = 3, .object_id = "0x1", .version = 5, .digest = "not read"},
       effects::ReadDeleted{5}},
      {{.kind = 4, .object_id = "0x1", .version = 6}, effects::Cancelled{6}},
  };
  for (const Case& c : cases) {
    auto unchanged = effects::UnchangedSharedObject::try_from(c.message);
    ASSERT_TRUE(unchanged.ok()) << unchanged.error().to_string();
    EXPECT_EQ(*unchanged, (effects::UnchangedSharedObject{AddressOf("0x1"), c.kind}));
  }
  const M complete{.kind = 1, .object_id = "0x1", .version = 3, .digest = kDigestText};
  // Starts from kind 1, the one kind that reads every field, so each field can be broken in turn.
  ExpectBreaks<effects::UnchangedSharedObject, M>(
      complete,
      {{"object_id absent", [](M& m) { m.object_id.reset(); }, Missing("object_id")},
       {"object_id bad", [](M& m) { m.object_id = ""; }, Invalid("object_id", kBadAddress)},
       {"kind absent", [](M& m) { m.kind.reset(); }, Invalid("kind", "unknown InputKind")},
       {"kind 5", [](M& m) { m.kind = 5; }, Invalid("kind", "unknown InputKind")},
       {"kind judged before version",
        [](M& m) {
          // Both fields are broken on purpose. The error names the kind, which shows that it is
          // judged before the version.
          m.kind = 0;
          m.version.reset();
        },
        Invalid("kind", "unknown InputKind")},
       {"version absent", [](M& m) { m.version.reset(); }, Missing("version")},
       {"version absent for kind 4",
        [](M& m) {
          // Cancelled needs its version too, so the requirement is not tied to the digest-carrying
          // kind.
          m.kind = 4;
          m.version.reset();
        },
        Missing("version")},
       {"digest absent", [](M& m) { m.digest.reset(); }, Missing("digest")},
       {"digest bad", [](M& m) { m.digest = "1"; }, Invalid("digest", kBadDigest)}});
}

// The success flag and the error are two separate fields that can contradict each other. Of the
// four combinations, success without an error and failure with one convert; the other two are
// rejected.
TEST(ExecutionStatusFromMessage, SuccessAndErrorMustAgree) {
  using M = pb::ExecutionStatus;
  const pb::ExecutionError error{.kind = 1};
  EXPECT_TRUE(ExecutionStatus::try_from(M{.success = true})->is<execution_status::Success>());
  auto failure = ExecutionStatus::try_from(M{.success = false, .error = error});
  ASSERT_TRUE(failure.ok());
  EXPECT_EQ(veln::types::debug::ToString(*failure), "Failure { error: InsufficientGas }");
  // An absent flag is not read as false. It is reported as missing, and that check comes first
  // even when an error is attached.
  EXPECT_EQ(ErrorOf<ExecutionStatus>(M{}), Missing("success"));
  EXPECT_EQ(ErrorOf<ExecutionStatus>(M{.error = error}), Missing("success"));
  // These two contradictions are reported under the type's name, since neither field is wrong by
  // itself.
  EXPECT_EQ(ErrorOf<ExecutionStatus>(M{.success = true, .error = error}),
            Invalid("ExecutionStatus", "error present when success is true"));
  EXPECT_EQ(ErrorOf<ExecutionStatus>(M{.success = false}),
            Invalid("ExecutionStatus", "error missing when success is false"));
  // The error's own failure is returned unchanged.
  EXPECT_EQ(ErrorOf<ExecutionStatus>(M{.success = false, .error = pb::ExecutionError{.kind = 3}}),
            Missing("object_id for ObjectNotFound"));
}

// The value-type position of every kind number from 0 to 60 (49 is Other); 41, ArithmeticOverflow,
// is produced by no number.
constexpr std::array<std::size_t, 61> kKindIndexByNumber = {
    49, 0,  1,  2,  3,  4,  5,  6,  10, 11, 12, 13, 14, 15, 39, 40, 42, 49, 43, 44, 45,
    46, 47, 48, 49, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
    34, 35, 36, 37, 49, 49, 49, 49, 49, 49, 38, 49, 7,  8,  9,  20, 49, 49, 49};

// Walks the whole table. Numbers and positions drift apart: number 8 lands at 10, for instance,
// because positions 7 to 9 belong to numbers 54 to 56.
TEST(ExecutionErrorFromMessage, EveryKindNumberLandsOnItsKind) {
  for (std::int32_t number = 0; number < static_cast<std::int32_t>(kKindIndexByNumber.size());
       ++number) {
    pb::ExecutionError message{.kind = number};
    // Numbers 2, 3 and 4 fail without an object ID. Setting one for every number keeps the loop
    // uniform, and the other kinds still convert with it present.
    message.error_details.emplace<pb::ExecutionError::kObjectId>("0x1");
    auto error = ExecutionError::try_from(message);
    ASSERT_TRUE(error.ok()) << number << ": " << error.error().to_string();
    EXPECT_EQ(error->index(), kKindIndexByNumber[number]) << number;
  }
  // Negative, unassigned and very large numbers must fall back to Other at position 49 instead of
  // failing, and so must a message with no kind at all.
  for (std::int32_t number : {-1, 58, 1000, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(ExecutionError::try_from({.kind = number})->index(), 49u) << number;
  }
  EXPECT_EQ(ExecutionError::try_from({})->index(), 49u);
}

// Positions alone cannot show where a kind's data came from, so the debug text is compared for
// each source of that data.
TEST(ExecutionErrorFromMessage, KindsAndTheirDataInDebugForm) {
  const std::string one = "0x" + std::string(63, '0') + "1";
  struct Case {
    const char* name;
    pb::ExecutionError message;
    std::string debug;
  };
  // A null pointer leaves the field absent, so each row can choose which steps of the fallback
  // chain are available.
  const auto with_detail = [](std::int32_t kind, const char* description, const char* detail) {
    pb::ExecutionError message{.kind = kind};
    if (description != nullptr) message.description = description;
    if (detail != nullptr) message.error_details.emplace<pb::ExecutionError::kOtherDetail>(detail);
    return message;
  };
  // The description is set to a marker text that must not turn up in the output of kinds built
  // from an object ID.
  const auto with_id = [](std::int32_t kind, const char* id) {
    pb::ExecutionError message{.description = "not read", .kind = kind};
    message.error_details.emplace<pb::ExecutionError::kObjectId>(id);
    return message;
  };
  // Kinds fall back differently. Numbers 24 and 6 take the detail, then the description, then a
  // default; 47 skips the detail, so "desc" wins over "detail"; 54 and 56 skip the description and
  // end at "unknown". Kinds with epochs, IDs, sizes or scores get zeros, even when a detail is
  // given. The IDs "1", "0x1" and "0x01" all parse to the same address, so the prefix is optional
  // here.
  const Case cases[] = {
      {"InvalidOwnership", with_id(2, "0x1"), "InvalidOwnership { object_id: " + one + " }"},
      {"ObjectNotFound", with_id(3, "1"), "ObjectNotFound { object_id: " + one + " }"},
      {"InvalidObjectType", with_id(4, "0x01"), "InvalidObjectType { object_id: " + one + " }"},
      {"24 detail first", with_detail(24, "desc", "detail"), "Other(\"detail\")"},
      {"24 then description", with_detail(24, "desc", nullptr), "Other(\"desc\")"},
      {"24 default", with_detail(24, nullptr, nullptr), "Other(\"Other error\")"},
      {"0 default", with_detail(0, nullptr, nullptr), "Other(\"Unknown error\")"},
      {"17 description", with_detail(17, "desc", nullptr), "Other(\"desc\")"},
      {"absent kind detail", with_detail(0, nullptr, "d"), "Other(\"d\")"},
      {"47 description only", with_detail(47, "desc", "detail"), "Other(\"desc\")"},
      {"47 default despite detail", with_detail(47, nullptr, "detail"),
       "Other(\"Legacy challenge error\")"},
      {"53 default", with_detail(53, nullptr, nullptr), "Other(\"Legacy challenge error\")"},
      {"6 detail", with_detail(6, "desc", "why"), "InvalidArguments { reason: \"why\" }"},
      {"6 description", with_detail(6, "desc", nullptr), "InvalidArguments { reason: \"desc\" }"},
      {"6 default", with_detail(6, nullptr, nullptr),
       "InvalidArguments { reason: \"Invalid arguments\" }"},
      {"54 detail only", with_detail(54, "desc", nullptr),
       "DuplicateValidatorMetadata { field: \"unknown\" }"},
      {"54 detail", with_detail(54, "desc", "name"),
       "DuplicateValidatorMetadata { field: \"name\" }"},
      {"56 detail only", with_detail(56, "desc", nullptr),
       "InvalidProofOfPossession { reason: \"unknown\" }"},
      {"36 zeros", with_detail(36, "desc", "x"),
       "TargetExpired { generation_epoch: 0, current_epoch: 0 }"},
      {"38 zeros", with_detail(38, nullptr, nullptr),
       "AuditWindowOpen { fill_epoch: 0, current_epoch: 0 }"},
      {"40 zero IDs", with_detail(40, nullptr, nullptr),
       "ModelNotInTarget { model_id: 0x" + std::string(64, '0') + ", target_id: 0x" +
           std::string(64, '0') + " }"},
      {"42 zero scores", with_detail(42, nullptr, nullptr),
       "DistanceExceedsThreshold { score: 0.0, threshold: 0.0 }"},
      {"45 zeros", with_detail(45, nullptr, nullptr),
       "AuditWindowClosed { fill_epoch: 0, current_epoch: 0 }"},
      {"52 zeros", with_detail(52, nullptr, nullptr),
       "DataExceedsMaxSize { size: 0, max_size: 0 }"},
  };
  for (const Case& c : cases) {
    auto error = ExecutionError::try_from(c.message);
    ASSERT_TRUE(error.ok()) << c.name << ": " << error.error().to_string();
    EXPECT_EQ(veln::types::debug::ToString(*error), c.debug) << c.name;
  }
}

// These three kinds cannot be built without an ID, so they fail instead of falling back to a
// default, and the message says which kind wanted it.
TEST(ExecutionErrorFromMessage, KindsNamingAnObjectNeedItsId) {
  struct Case {
    std::int32_t kind;
    std::string error;
  };
  const Case cases[] = {{2, Missing("object_id for InvalidOwnership")},
                        {3, Missing("object_id for ObjectNotFound")},
                        {4, Missing("object_id for InvalidObjectType")}};
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf<ExecutionError>(pb::ExecutionError{.kind = c.kind}), c.error);
    // The detail holds one alternative at a time. Text stored as the other detail does not count
    // as an ID, even though "0x1" would parse as one.
    pb::ExecutionError detail_instead{.kind = c.kind};
    detail_instead.error_details.emplace<pb::ExecutionError::kOtherDetail>("0x1");
    EXPECT_EQ(ErrorOf<ExecutionError>(detail_instead), c.error);
    // An ID of 65 hex digits is one digit over the limit of 64. Since it is present but malformed,
    // the error names the field without mentioning the kind.
    pb::ExecutionError bad_id{.kind = c.kind};
    bad_id.error_details.emplace<pb::ExecutionError::kObjectId>("0x" + std::string(65, '1'));
    EXPECT_EQ(ErrorOf<ExecutionError>(bad_id), Invalid("object_id", kBadAddress));
  }
}

// Checks each field of a full conversion, then a second message with everything optional removed.
TEST(TransactionEffectsFromMessage, CompleteMessageConverts) {
  auto effects = effects::TransactionEffects::try_from(CompleteEffects());
  ASSERT_TRUE(effects.ok()) << effects.error().to_string();
  EXPECT_TRUE(effects->status.is<execution_status::Success>());
  EXPECT_EQ(effects->epoch, 5u);
  EXPECT_EQ(effects->fee, (fee::TransactionFee{1, 2, 3, 6}));
  EXPECT_EQ(effects->transaction_digest, DigestOf(kDigestText));
  // Index 0 is a real position and has to stay distinct from an absent index, which is why the
  // comparison is with a filled optional.
  EXPECT_EQ(effects->gas_object_index, std::optional<std::uint32_t>(0));
  EXPECT_EQ(effects->dependencies,
            (std::vector<digest::Digest>{DigestOf(kZeroDigestText), DigestOf(kDigestText)}));
  EXPECT_EQ(effects->lamport_version, 8u);
  ASSERT_EQ(effects->changed_objects.size(), 1u);
  EXPECT_EQ(effects->changed_objects[0], *effects::ChangedObject::try_from(CompleteChangedObject()));
  ASSERT_EQ(effects->unchanged_shared_objects.size(), 1u);
  EXPECT_EQ(effects->unchanged_shared_objects[0].object_id, AddressOf("0x5"));

  // The gas object index may be absent and the three lists may be empty. The rest of the message
  // keeps the fixture's values, so success shows that these four are not required.
  pb::TransactionEffects sparse = CompleteEffects();
  sparse.gas_object_index.reset();
  sparse.dependencies.clear();
  sparse.changed_objects.clear();
  sparse.unchanged_shared_objects.clear();
  auto converted = effects::TransactionEffects::try_from(sparse);
  ASSERT_TRUE(converted.ok());
  EXPECT_FALSE(converted->gas_object_index.has_value());
}

// Errors from nested messages surface as they are: a status without its flag reports "success",
// not "status", and an incomplete fee reports "value_fee".
TEST(TransactionEffectsFromMessage, FirstMissingOrInvalidFieldIsNamedUnwrapped) {
  using M = pb::TransactionEffects;
  ExpectBreaks<effects::TransactionEffects, M>(
      CompleteEffects(),
      {{"status absent", [](M& m) { m.status.reset(); }, Missing("status")},
       {"status bad", [](M& m) { m.status = pb::ExecutionStatus{}; }, Missing("success")},
       {"epoch absent", [](M& m) { m.epoch.reset(); }, Missing("epoch")},
       {"fee absent", [](M& m) { m.fee.reset(); }, Missing("fee")},
       {"fee incomplete", [](M& m) { m.fee->value_fee.reset(); }, Missing("value_fee")},
       {"digest absent", [](M& m) { m.transaction_digest.reset(); },
        Missing("transaction_digest")},
       {"digest bad", [](M& m) { m.transaction_digest = "abc"; },
        Invalid("transaction_digest", kBadDigest)},
       {"second dependency bad", [](M& m) { m.dependencies.push_back("0"); },
        Invalid("dependencies", kBadDigest)},
       {"lamport_version absent", [](M& m) { m.lamport_version.reset(); },
        Missing("lamport_version")},
       {"second changed object without ID",
        [](M& m) {
          // The first changed object stays valid and the second loses its ID, so this row passes
          // only if the conversion checks elements beyond the first.
          m.changed_objects.push_back(CompleteChangedObject());
          m.changed_objects[1].object_id.reset();
        },
        Missing("object_id")},
       {"unchanged shared object bad", [](M& m) { m.unchanged_shared_objects[0].kind = 9; },
        Invalid("kind", "unknown InputKind")},
       {"order: status before epoch",
        [](M& m) {
          // With two fields missing, the one read first decides the error. Swapping the two reads
          // would change the reported name.
          m.status.reset();
          m.epoch.reset();
        },
        Missing("status")},
       {"order: dependencies before lamport_version",
        [](M& m) {
          // An invalid dependency is reported ahead of a missing lamport_version, so fields are
          // judged in reading order, with no separate pass for absent ones first.
          m.dependencies = {"bad!"};
          m.lamport_version.reset();
        },
        Invalid("dependencies", kBadDigest)}});
}

}  // namespace
}  // namespace veln::rpc::types
