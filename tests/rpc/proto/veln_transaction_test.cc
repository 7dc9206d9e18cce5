// Transaction, object and effects messages of package veln.rpc: the kind oneof, encodings the
// node relies on, merging rules, error paths and the debug text of objects.
#include <gtest/gtest.h>

#include "rpc/proto/codec.h"
#include "rpc/proto/debug_text.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/transaction.h"
#include "tests/rpc/proto/wire_helpers.h"

namespace veln::rpc::proto::veln {
namespace {

using testing::DecodeFailure;
using testing::DecodeOk;
using testing::EncodedHex;
using testing::HexBytes;

// Each row encodes one value and compares the whole output as hex. The rows pin presence: an unset
// field writes nothing, while a field set to zero, an empty string or an empty message is still
// written, so new_rate = 0 gives "08 00" inside a body of length 2.
TEST(VelnTransactionKind, KindEncodings) {
  struct Case {
    TransactionKind kind;
    const char* hex;
  };
  // A key is field number * 8 + wire type, as a varint: "4a" is 74, field 9 with a
  // length-delimited body, and "82 01" is 2 + 128 = 130, field 16. Repeated numbers are packed
  // under one key: amounts {1, 300} become "12 03 01 ac 02", where "ac 02" is 44 + 2 * 128 = 300.
  const std::vector<Case> cases = {
      {{}, ""},
      {{SetCommissionRate{}}, "4a 00"},
      {{SetCommissionRate{.new_rate = 0}}, "4a 02 08 00"},
      {{WithdrawStake{}}, "72 00"},
      {{RevealModel{}}, "82 01 00"},
      {{ClaimRewards{.target_id = "t"}}, "ca 01 03 0a 01 74"},
      {{TransferCoin{.recipient = ""}}, "52 02 1a 00"},
      {{TransferCoin{}}, "52 00"},
      {{PayCoins{.amounts = {1, 300}}}, "5a 05 12 03 01 ac 02"},
      {{RevealModel{.embedding = {1.0f, 2.0f}}}, "82 01 0a 1a 08 00 00 80 3f 00 00 00 40"},
      {{SubmitData{.distance_score = 0.0f}}, "c2 01 05 35 00 00 00 00"},
      {{SubmitData{.data_manifest = SubmissionManifest{}}}, "c2 01 02 1a 00"},
      {{AddValidator{.pubkey_bytes = Bytes{1}, .proof_of_possession = Bytes{9}}},
       "22 06 0a 01 01 42 01 09"},
      {{GenesisTransaction{.objects = {Object{.owner = Owner{.kind = 1}, .contents = Bytes{}}}}},
       "0a 08 0a 06 22 02 08 01 32 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodedHex(c.kind), c.hex);
}

TEST(VelnTransactionKind, DecodingSkipsUnusedTagsAndReplacesOrMerges) {
  // Both keys carry a zero-length body that is skipped, which leaves the variant at index 0, where
  // a default-constructed one starts.
  EXPECT_EQ(DecodeOk<TransactionKind>("da 01 00").kind.index(), 0u);  // tag 27
  EXPECT_EQ(DecodeOk<TransactionKind>("8a 02 00").kind.index(), 0u);  // tag 33

  // Two different members of the oneof: field 10 with amount 5, then field 13 with amount 7. The
  // later one replaces the earlier one whole.
  const auto replaced = DecodeOk<TransactionKind>("52 02 10 05 6a 02 18 07");
  EXPECT_EQ(replaced.kind, decltype(replaced.kind){AddStake{.amount = 7}});

  // The same member twice is merged instead: lists are appended, so {1} and {2} give {1, 2}, and
  // the empty recipient still counts as an element.
  const auto merged = DecodeOk<TransactionKind>("5a 06 12 01 01 1a 01 61 5a 05 12 01 02 1a 00");
  const PayCoins pay{.amounts = {1, 2}, .recipients = {"a", ""}};
  EXPECT_EQ(merged.kind, decltype(merged.kind){pay});

  // In a merge a later scalar overwrites (amount 1, then 2), while a nested message is merged in
  // its turn: the empty coin gains version 3.
  const auto coin = DecodeOk<TransactionKind>("52 04 10 01 0a 00 52 06 10 02 0a 02 10 03");
  const TransferCoin transfer{.coin = ObjectReference{.version = 3}, .amount = 2};
  EXPECT_EQ(coin.kind, decltype(coin.kind){transfer});

  // The unpacked form, with the key repeated before each number, is read as well, though the
  // encoder writes the packed one.
  EXPECT_EQ(DecodeOk<PayCoins>("10 01 10 ac 02").amounts, (std::vector<std::uint64_t>{1, 300}));
}

// These members have two-byte keys: "d2 01" is 82 + 128 = 210 = 26 * 8 + 2, so field 26; the
// others are 30, 31 and 32. An empty body is enough to select a member.
TEST(VelnTransactionKind, ChallengeMembersDecode) {
  EXPECT_EQ(DecodeOk<TransactionKind>("d2 01 03 12 01 78").kind,
            decltype(TransactionKind::kind){InitiateChallenge{.challenge_type = "x"}});
  EXPECT_EQ(DecodeOk<TransactionKind>("f2 01 00").kind,
            decltype(TransactionKind::kind){ReportChallenge{}});
  EXPECT_EQ(DecodeOk<TransactionKind>("fa 01 03 0a 01 63").kind,
            decltype(TransactionKind::kind){UndoReportChallenge{.challenge_id = "c"}});
  EXPECT_EQ(DecodeOk<TransactionKind>("82 02 00").kind,
            decltype(TransactionKind::kind){ClaimChallengeBond{}});
}

TEST(VelnTransaction, SubmitDataSkipsTagTwo) {
  // The unknown field's one-byte body has to be stepped over along with its key, or target_id
  // after it would be read from the wrong place.
  EXPECT_EQ(DecodeOk<SubmitData>("12 01 00 0a 01 74"), SubmitData{.target_id = "t"});
}

TEST(VelnExecutedTransaction, SkipsTagEightAndNamesTheWholePathOfAnError) {
  // Key "42" is field 8 and is skipped with its one byte; "28 05" is field 5 as a varint.
  EXPECT_EQ(DecodeOk<ExecutedTransaction>("42 01 00 28 05"), ExecutedTransaction{.checkpoint = 5});
  // distance_score as a varint, inside SubmitData, the kind, the transaction.
  EXPECT_EQ(
      DecodeFailure<ExecutedTransaction>("12 07 12 05 c2 01 02 30 00"),
      "failed to decode Protobuf message: SubmitData.distance_score: TransactionKind.kind: "
      "Transaction.kind: ExecutedTransaction.transaction: invalid wire type: Varint (expected "
      "ThirtyTwoBit)");
}

TEST(VelnManifest, VersionOneofPath) {
  // The innermost string claims 5 bytes and none are left. The path runs from the inside out and
  // names the oneof, version, not the member that was chosen.
  EXPECT_EQ(DecodeFailure<Manifest>("0a 04 12 02 0a 05"),
            "failed to decode Protobuf message: Metadata.version: ManifestV1.metadata: "
            "Manifest.version: buffer underflow");
}

TEST(VelnObjects, PresenceAndOneofRules) {
  EXPECT_EQ(DecodeOk<Object>("10 00"), Object{.version = 0});
  // Both members hold strings, so the variant is told apart by index and not by type; the later
  // field 4 wins over field 3.
  const auto error = DecodeOk<ExecutionError>("1a 01 61 22 01 62");
  EXPECT_EQ(error.error_details.index(), ExecutionError::kOtherDetail);
  EXPECT_EQ(std::get<ExecutionError::kOtherDetail>(error.error_details), "b");
  // An enum number without a known name is kept as it is.
  EXPECT_EQ(DecodeOk<Owner>("08 07").kind, 7);
  // A zero index read from the wire differs from an index that was never sent.
  EXPECT_NE(DecodeOk<TransactionEffects>("28 00"), TransactionEffects{});
  EXPECT_EQ(DecodeOk<TransactionEffects>("28 00").gas_object_index, 0u);

  EXPECT_EQ(
      DecodeFailure<ExecutionError>("1a 01 ff"),
      "failed to decode Protobuf message: ExecutionError.error_details: invalid string value: "
      "data is not UTF-8 encoded");

  // The one element's input_owner is cut short: the whole effects fail, no partial list.
  EXPECT_EQ(DecodeFailure<TransactionEffects>("42 04 2a 02 08 80"),
            "failed to decode Protobuf message: Owner.kind: ChangedObject.input_owner: "
            "TransactionEffects.changed_objects: invalid varint");
}

// Strings and bytes are quoted with escapes: zero, tab, newline and carriage return have short
// forms, and other unprintable bytes become \x with two hex digits. The bytes 0x7f and '~' lie on
// either side of the upper edge of the printable range.
TEST(VelnObjects, DebugText) {
  EXPECT_EQ(
      DebugText(Object{}),
      "Object { object_id: None, version: None, digest: None, owner: None, object_type: None, "
      "contents: None, previous_transaction: None }");
  const Object object{.object_id = "0x01",
                      .version = 7,
                      .owner = Owner{.kind = 1, .address = "ab"},
                      .object_type = "Co\"in\\",
                      .contents = Bytes{'a', '"', '\\', 0, '\t', '\n', '\r', 0x7f, 0xff, ' ', '~'}};
  EXPECT_EQ(
      DebugText(object),
      "Object { object_id: Some(\"0x01\"), version: Some(7), digest: None, owner: Some(Owner { "
      "kind: Some(Address), address: Some(\"ab\"), version: None }), object_type: "
      "Some(\"Co\\\"in\\\\\"), contents: Some(b\"a\\\"\\\\\\0\\t\\n\\r\\x7f\\xff ~\"), "
      "previous_transaction: None }");
  // Kinds with a name print it, such as 3 as Immutable; 7 and -1 have none here and print as
  // signed numbers.
  EXPECT_EQ(DebugText(Owner{.kind = 7}), "Owner { kind: Some(7), address: None, version: None }");
  EXPECT_EQ(DebugText(Owner{.kind = 3}),
            "Owner { kind: Some(Immutable), address: None, version: None }");
  EXPECT_EQ(DebugText(Owner{.kind = -1}), "Owner { kind: Some(-1), address: None, version: None }");
}

}  // namespace
}  // namespace veln::rpc::proto::veln
