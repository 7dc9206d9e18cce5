// The requests of package veln.rpc: builders, setters and the bytes they encode to, and the
// signature messages they carry.
#include <gtest/gtest.h>

#include <array>

#include "rpc/proto/codec.h"
#include "rpc/proto/veln/request.h"
#include "tests/rpc/proto/wire_helpers.h"

namespace veln::rpc::proto::veln {
namespace {

using testing::DecodeFailure;
using testing::DecodeOk;
using testing::EncodedHex;
using testing::HexBytes;

// Builds requests and signatures through designated initializers and With setters and compares
// their encoding with exact hex, then decodes signature bytes back to check the oneof. The common
// rule is presence: an unset field writes nothing, while a field set to zero or to an empty value
// still writes its tag. With every field unset, as here, the encoding has no bytes at all.
TEST(VelnRequests, EmptyRequestsEncodeToZeroBytes) {
  EXPECT_EQ(EncodedHex(GetServiceInfoRequest{}), "");
  EXPECT_EQ(EncodedHex(GetEpochRequest{}), "");
  EXPECT_EQ(EncodedHex(ListOwnedObjectsRequest{}), "");
  EXPECT_EQ(EncodedHex(SimulateTransactionRequest{}), "");
}

TEST(VelnRequests, GetObjectRequestNewWritesTheIdAsLowercaseHex) {
  std::array<std::uint8_t, 32> id{};
  GetObjectRequest zero = GetObjectRequest::New(id);
  // Leading zeros are kept, so an id always takes 2 characters of prefix plus 32 times 2 digits,
  // 66 in all.
  EXPECT_EQ(zero.object_id, "0x" + std::string(64, '0'));
  EXPECT_FALSE(zero.version.has_value());
  EXPECT_FALSE(zero.read_mask.has_value());
  id[0] = 0xAB;
  id[31] = 0x0F;
  // The request is a temporary, so the text is taken into a string of its own; a reference into
  // the request would dangle after this line.
  const std::string text = *GetObjectRequest::New(id).object_id;
  EXPECT_EQ(text.size(), 66u);
  EXPECT_EQ(text.substr(0, 4), "0xab");
  // The last byte, 0x0F, fills positions 64 and 65 and must keep its leading zero.
  EXPECT_EQ(text.substr(64), "0f");
}

TEST(VelnRequests, PresentEmptyFieldsAreWrittenAbsentOnesAreNot) {
  EXPECT_EQ(EncodedHex(GetBalanceRequest{.owner = ""}), "0a 00");
  // Passing {} sets an empty mask rather than clearing the field, so tag 12 and length 0 are
  // written.
  EXPECT_EQ(EncodedHex(GetEpochRequest{}.WithReadMask({})), "12 00");
  EXPECT_EQ(EncodedHex(GetEpochRequest{.epoch = 0}), "08 00");
  EXPECT_EQ(EncodedHex(GetCheckpointRequest{.checkpoint_id = std::uint64_t{0}}), "08 00");
  // The mask takes 9 bytes: a path tag, its length 7 and the seven letters of summary.
  EXPECT_EQ(EncodedHex(GetCheckpointRequest{}.WithReadMask(FieldMask{.paths = {"summary"}})),
            "1a 09 0a 07 73 75 6d 6d 61 72 79");
}

TEST(VelnRequests, ListOwnedObjectsWritesFieldsInNumberOrder) {
  // C++ requires designated initializers in declaration order, which here matches the field
  // numbers 1 to 5. The page size 50 appears as 32 in hex, and the mask is a nested message of 3
  // bytes.
  const ListOwnedObjectsRequest request{.owner = "a",
                                        .page_size = 50,
                                        .page_token = Bytes{0xff},
                                        .read_mask = FieldMask{.paths = {"x"}},
                                        .object_type = "Coin"};
  EXPECT_EQ(EncodedHex(request), "0a 01 61 10 32 1a 01 ff 22 03 0a 01 78 2a 04 43 6f 69 6e");
  EXPECT_EQ(EncodedHex(ListTargetsRequest{.status = "open", .epoch = 3, .page_size = 1}),
            "0a 04 6f 70 65 6e 10 03 18 01");
}

TEST(VelnRequests, ExecuteTransactionBuildersReplaceOneField) {
  const Transaction transaction{.sender = "s"};
  // An empty signature list writes nothing, because a repeated field has no presence of its own.
  auto request = ExecuteTransactionRequest::New(transaction).WithSignatures({});
  EXPECT_EQ(EncodedHex(request), "0a 03 1a 01 73");
  UserSignature signature{.scheme = 0};
  // Each signature becomes its own field 2 entry, and its explicit scheme 0 is written as 08 00.
  // The transaction set earlier must survive both setters.
  request = std::move(request).WithSignatures({signature, signature}).WithReadMask({});
  EXPECT_EQ(EncodedHex(request), "0a 03 1a 01 73 12 02 08 00 12 02 08 00 1a 00");
  // The setter replaces the list: two signatures become one, not three.
  request = std::move(request).WithSignatures({signature});
  EXPECT_EQ(request.signatures.size(), 1u);

  // The empty mask has a different field number in each request: 3 when executing, 2 for
  // simulation and for fetching a transaction, 1 for subscribing.
  const auto simulate = SimulateTransactionRequest{}.WithTransaction(transaction).WithReadMask({});
  EXPECT_EQ(EncodedHex(simulate), "0a 03 1a 01 73 12 00");
  EXPECT_EQ(EncodedHex(GetTransactionRequest{}.WithDigest("d").WithReadMask({})), "0a 01 64 12 00");
  EXPECT_EQ(EncodedHex(SubscribeCheckpointsRequest{}.WithReadMask({})), "0a 00");
}

TEST(VelnSignatures, EncodingFollowsTagOrderAndPresence) {
  EXPECT_EQ(EncodedHex(UserSignature{.scheme = 2}), "08 02");
  // The scheme is signed, so -1 is extended to 64 bits and fills ten bytes.
  EXPECT_EQ(EncodedHex(UserSignature{.scheme = -1}), "08 ff ff ff ff ff ff ff ff ff 01");
  EXPECT_EQ(EncodedHex(MultisigMember{.weight = 0}), "10 00");
  EXPECT_EQ(EncodedHex(MultisigMember{}), "");
  // Choosing an alternative of the oneof is itself recorded, even when the chosen message is
  // empty.
  EXPECT_EQ(EncodedHex(UserSignature{.signature = MultisigAggregatedSignature{}}), "1a 00");
  const MultisigAggregatedSignature multisig{
      .signatures = {MultisigMemberSignature{.scheme = 0, .signature = Bytes{1}}},
      .bitmap = 1,
      .committee =
          MultisigCommittee{.members = {MultisigMember{
                                .public_key = MultisigMemberPublicKey{.scheme = 0}, .weight = 1}},
                            .threshold = 1}};
  // The committee length 0a counts 10 bytes: 8 for the member entry (tag, length and 6 bytes of
  // content) and 2 for the threshold.
  EXPECT_EQ(EncodedHex(multisig), "0a 05 08 00 12 01 01 10 01 1a 0a 0a 06 0a 02 08 00 10 01 10 01");
  EXPECT_EQ(EncodedHex(UserSignature{.signature = SimpleSignature{.signature = Bytes{}}}),
            "12 02 12 00");
}

TEST(VelnSignatures, OneofReplacesOrMerges) {
  // A different alternative arriving later discards the earlier one, so nothing of the simple
  // signature is left.
  auto replaced = Decode<UserSignature>(HexBytes("12 02 08 00 1a 02 10 05"));
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(replaced->signature,
            (decltype(replaced->signature){MultisigAggregatedSignature{.bitmap = 5}}));

  // The same alternative arriving twice is merged: scheme 0 is overwritten by 1, and the signature
  // byte from the first part stays.
  auto merged = Decode<UserSignature>(HexBytes("12 05 08 00 12 01 01 12 02 08 01"));
  ASSERT_TRUE(merged.ok());
  EXPECT_EQ(merged->signature,
            (decltype(merged->signature){SimpleSignature{.scheme = 1, .signature = Bytes{1}}}));

  auto only_scheme = Decode<UserSignature>(HexBytes("08 01"));
  ASSERT_TRUE(only_scheme.ok());
  // Index 0 of the variant means that no signature was received.
  EXPECT_EQ(only_scheme->signature.index(), 0u);

  // This varint holds 3 plus 7 times 2 to the 32nd. The bitmap has 32 bits, so the upper part is
  // dropped without an error and 3 remains.
  auto wide_bitmap = Decode<MultisigAggregatedSignature>(HexBytes("10 83 80 80 80 70"));
  ASSERT_TRUE(wide_bitmap.ok());
  EXPECT_EQ(wide_bitmap->bitmap, 3u);
}

TEST(VelnSignatures, ErrorsNameTheOneofAndTheScheme) {
  // The path names the oneof field, signature, and not the alternative chosen by the tag.
  EXPECT_EQ(
      DecodeFailure<UserSignature>("12 02 1a 05"),
      "failed to decode Protobuf message: SimpleSignature.public_key: UserSignature.signature: "
      "buffer underflow");
  // Tag 0d is field 1 with a fixed 32-bit wire type, so the type check fails although all four
  // bytes are there.
  EXPECT_EQ(
      DecodeFailure<UserSignature>("0d 00 00 00 00"),
      "failed to decode Protobuf message: UserSignature.scheme: invalid wire type: ThirtyTwoBit "
      "(expected Varint)");
}

}  // namespace
}  // namespace veln::rpc::proto::veln
