// Replies of package veln.rpc, checkpoints, epochs and the system state: what decoding keeps
// (presence, merges, packed and unpacked lists, map order) and the paths of its errors.
#include <gtest/gtest.h>

#include "rpc/proto/codec.h"
#include "rpc/proto/veln/checkpoint.h"
#include "rpc/proto/veln/response.h"
#include "rpc/proto/veln/system_state.h"
#include "tests/rpc/proto/wire_helpers.h"

namespace veln::rpc::proto::veln {
namespace {

using testing::DecodeFailure;
using testing::DecodeOk;
using testing::EncodedHex;
using testing::HexBytes;

// Feeds hand-written wire bytes to the decoder and checks the resulting structs or the exact error
// text. In these bytes a tag is the field number times eight plus the wire type, so 0a is field 1
// with a length and 10 is field 2 as a varint. Successful cases pin down presence, repeated
// fields, merging and maps; failing ones pin down the path, which runs from the innermost field
// outwards. Each test builds its own input, so the tests can run in any order.
TEST(VelnReplies, PresenceOfWrappersTokensAndCursors) {
  EXPECT_FALSE(DecodeOk<GetObjectResponse>("").object.has_value());
  EXPECT_FALSE(DecodeOk<GetBalanceResponse>("").balance.has_value());
  // An explicit zero on the wire is a present value, unlike the empty message above, which leaves
  // the balance unset.
  EXPECT_EQ(DecodeOk<GetBalanceResponse>("08 00").balance, 0u);

  // Three separate field 1 entries append in wire order; each holds only a version, 1 to 3.
  const auto page = DecodeOk<ListOwnedObjectsResponse>("0a 02 10 01 0a 02 10 02 0a 02 10 03");
  ASSERT_EQ(page.objects.size(), 3u);
  EXPECT_EQ(page.objects[2].version, 3u);
  EXPECT_FALSE(page.next_page_token.has_value());
  // A zero-length token is present but empty. When the token occurs twice, the last one replaces
  // the first instead of being appended to it.
  EXPECT_EQ(DecodeOk<ListOwnedObjectsResponse>("12 00").next_page_token, Bytes{});
  EXPECT_EQ(DecodeOk<ListTargetsResponse>("12 01 01 12 01 02").next_page_token, Bytes{2});

  const auto item = DecodeOk<SubscribeCheckpointsResponse>("08 00");
  EXPECT_EQ(item.cursor, 0u);
  EXPECT_FALSE(item.checkpoint.has_value());

  // Field 9 arrives before field 8 here. The decoder has to get past it and still read the server
  // name from field 8, so fields may come out of order.
  const auto info = DecodeOk<GetServiceInfoResponse>("12 04 74 65 73 74 4a 01 78 42 01 76");
  EXPECT_EQ(info.chain, "test");
  EXPECT_EQ(info.server, "v");
}

TEST(VelnReplies, TargetEmbeddingAndThreshold) {
  // Field 2 comes first as a packed run of 8 bytes (1.0 and 2.0), then as a single fixed 32-bit
  // value, 3.0. Both forms must add to the same list.
  const auto target =
      DecodeOk<Target>("12 08 00 00 80 3f 00 00 00 40 15 00 00 40 40 25 00 00 00 3f");
  EXPECT_EQ(target.embedding, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(target.distance_threshold, 0.5f);
  // The tag promises four bytes, but only three follow.
  EXPECT_EQ(DecodeFailure<Target>("25 00 00 00"),
            "failed to decode Protobuf message: Target.distance_threshold: buffer underflow");
  EXPECT_EQ(
      DecodeFailure<Target>("20 00"),
      "failed to decode Protobuf message: Target.distance_threshold: invalid wire type: Varint "
      "(expected ThirtyTwoBit)");
  // The byte ff cannot occur in UTF-8. The path names Target.id first and the list that holds it
  // second.
  EXPECT_EQ(
      DecodeFailure<ListTargetsResponse>("0a 03 0a 01 ff"),
      "failed to decode Protobuf message: Target.id: ListTargetsResponse.targets: invalid string "
      "value: data is not UTF-8 encoded");
}

TEST(VelnReplies, LastEntryNamesTheReplyAndItsField) {
  // The owner claims 5 bytes, but the input ends right after its length.
  EXPECT_EQ(DecodeFailure<GetObjectResponse>("0a 02 22 05"),
            "failed to decode Protobuf message: Object.owner: GetObjectResponse.object: buffer "
            "underflow");
}

TEST(VelnCheckpoints, MergesListsAndMaps) {
  // A singular message field seen twice is merged: the first part sets the epoch, the second the
  // sequence number, and neither wipes out the other.
  const auto checkpoint = DecodeOk<Checkpoint>("1a 02 10 05 1a 02 18 09");
  EXPECT_EQ(checkpoint.summary, (CheckpointSummary{.epoch = 5, .sequence_number = 9}));

  // Comparing the whole struct shows that field 2 and the empty field 3 leave nothing behind; only
  // field 4 sets the version, to 7.
  EXPECT_EQ(DecodeOk<EndOfEpochData>("10 01 1a 00 20 07"),
            EndOfEpochData{.next_epoch_protocol_version = 7});

  // The packed run gives 0 and 2, then an unpacked 2 is appended. Zeros and duplicates stay in the
  // list.
  EXPECT_EQ(DecodeOk<ValidatorAggregatedSignature>("1a 02 00 02 18 02").bitmap,
            (std::vector<std::uint32_t>{0, 2, 2}));

  // Key b appears first as true and last as false, with a between them. The last value wins, and
  // iteration starts at a because the map is ordered by key, not by arrival.
  const auto config =
      DecodeOk<ProtocolConfig>("12 05 0a 01 62 10 01 12 05 0a 01 61 10 00 12 05 0a 01 62 10 00");
  ASSERT_EQ(config.feature_flags.size(), 2u);
  EXPECT_EQ(config.feature_flags.begin()->first, "a");
  EXPECT_FALSE(config.feature_flags.at("b"));

  // A negative integer travels as its 64-bit two's complement, which takes ten varint bytes.
  EXPECT_EQ(DecodeOk<CheckpointContents>("10 fb ff ff ff ff ff ff ff ff 01").version, -5);
  EXPECT_FALSE(DecodeOk<Epoch>("08 03").system_state.has_value());
}

TEST(VelnCheckpoints, ErrorPathThroughTheCommittee) {
  EXPECT_EQ(DecodeFailure<ValidatorCommittee>("12 05 1a 03 12 01 c0"),
            "failed to decode Protobuf message: ValidatorNetworkMetadata.hostname: "
            "ValidatorCommitteeMember.network_metadata: ValidatorCommittee.members: invalid string "
            "value: data is not UTF-8 encoded");
}

TEST(VelnSystemState, PresenceTagsAndMaps) {
  const auto state = DecodeOk<SystemState>("08 02 70 00");
  EXPECT_EQ(state.epoch, 2u);
  EXPECT_EQ(state.safe_mode, false);
  EXPECT_FALSE(state.protocol_version.has_value());
  EXPECT_FALSE(state.model_registry.has_value());
  EXPECT_FALSE(state.target_state.has_value());

  // Field numbers from 16 up need a two-byte tag: e0 01 is 224, which is field 28 as a varint.
  // Field 29 sits between the two fields checked.
  const auto parameters = DecodeOk<SystemParameters>("e0 01 04 e8 01 09 f0 01 06");
  EXPECT_EQ(parameters.challenger_bond_per_byte, 4u);
  EXPECT_EQ(parameters.max_submission_data_size, 6u);

  // Both entries lack a key, so both fall under the empty string. The second value replaces the
  // first, which held one empty reporter, so only xy remains.
  const auto records = DecodeOk<SystemState>("32 04 12 02 0a 00 32 06 12 04 0a 02 78 79");
  ASSERT_EQ(records.validator_report_records.size(), 1u);
  EXPECT_EQ(records.validator_report_records.at("").reporters, (std::vector<std::string>{"xy"}));

  // An entry with a key but no value still creates the key, with a default Model.
  const auto empty_value = DecodeOk<ModelRegistry>("0a 03 0a 01 6d");
  EXPECT_EQ(empty_value.active_models.at("m"), Model{});

  // Here the unpacked element comes before the packed run, the reverse of the Target case; wire
  // order is kept either way.
  EXPECT_EQ(DecodeOk<ValidatorSet>("20 01 22 02 02 03").pending_removals,
            (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(DecodeOk<Model>("4d 00 00 80 3f 4a 04 00 00 00 40").embedding,
            (std::vector<float>{1.0f, 2.0f}));

  EXPECT_EQ(
      DecodeFailure<SystemState>("22 03 80 01 00"),
      "failed to decode Protobuf message: SystemParameters.target_initial_distance_threshold: "
      "SystemState.parameters: invalid wire type: Varint (expected ThirtyTwoBit)");
  // The entry is 2 bytes long, but its key varint still has the continuation bit set at the second
  // byte and would need the 01 that lies outside. The error names the map field without a step for
  // the entry.
  EXPECT_EQ(
      DecodeFailure<StakingPool>("3a 02 08 80 01"),
      "failed to decode Protobuf message: StakingPool.exchange_rates: delimited length exceeded");
}

}  // namespace
}  // namespace veln::rpc::proto::veln
