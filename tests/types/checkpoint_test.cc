// Checkpoint summaries and the certified envelope: the Python forms of summaries with and without
// end-of-epoch data, the two commitment kinds, and the signers bitmap in the portable roaring
// format, checked against an encoder of that published format written here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/types/chain_samples.h"
#include "types/checkpoints/certified_checkpoint.h"
#include "types/form/write.h"

namespace veln::types {
namespace {

using testing::Base58Of;
using testing::Filled32;

// The portable serialisation of a bitmap whose values all lie below 65536 and number at most
// 4096: the cookie 12346 and the container count (1), the container's key (0) and cardinality
// minus one, the container's offset from the start (16), then the values, all little-endian.
std::vector<std::uint8_t> PortableArrayBitmap(const std::vector<std::uint16_t>& sorted_values) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(12346, 4);
  put(1, 4);
  put(0, 2);
  put(static_cast<std::uint32_t>(sorted_values.size() - 1), 2);
  put(16, 4);
  for (std::uint16_t value : sorted_values) put(value, 2);
  return out;
}

// Renders bytes the way the text sink writes a Python bytes value.
std::string BytesText(const std::vector<std::uint8_t>& bytes) {
  form::TextSink sink;
  sink.Bytes(bytes);
  return sink.text();
}

CheckpointSummary Summary() {
  CheckpointSummary summary;
  summary.epoch = 2;
  summary.sequence_number = 40;
  summary.network_total_transactions = 900;
  summary.content_digest = Filled32<CheckpointContentsDigest>(0x01);
  summary.epoch_rolling_transaction_fees = {1, 2, 3, 6};
  summary.timestamp_ms = 1700000000123;
  summary.version_specific_data = {0, 7, 255};
  return summary;
}

const std::string kFees = "{'base_fee': 1, 'operation_fee': 2, 'value_fee': 3, 'total_fee': 6}";

TEST(CheckpointSummary, WithoutPreviousDigestOrEndOfEpochData) {
  EXPECT_EQ(form::ToText(Summary()),
            "{'epoch': 2, 'sequence_number': 40, 'network_total_transactions': 900, "
            "'content_digest': '" + Base58Of(0x01) + "', 'previous_digest': None, "
            "'epoch_rolling_transaction_fees': " + kFees + ", 'timestamp_ms': 1700000000123, "
            "'checkpoint_commitments': [], 'end_of_epoch_data': None, "
            "'version_specific_data': [0, 7, 255]}");
}

TEST(CheckpointSummary, CommitmentsOfBothKindsAndEndOfEpochData) {
  CheckpointSummary summary = Summary();
  summary.previous_digest = Filled32<CheckpointDigest>(0x02);
  summary.checkpoint_commitments = {ECMHLiveObjectSetDigest{Filled32<Digest>(0x03)},
                                    CheckpointArtifactsDigest{Filled32<Digest>(0x04)}};
  summary.end_of_epoch_data =
      EndOfEpochData{testing::OneMemberCommittee(3), 7,
                     {CheckpointArtifactsDigest{Filled32<Digest>(0x05)}}};
  const std::string commitments = "[{'ECMHLiveObjectSetDigest': {'digest': '" + Base58Of(0x03) +
                                  "'}}, {'CheckpointArtifactsDigest': '" + Base58Of(0x04) + "'}]";
  EXPECT_EQ(form::ToText(summary),
            "{'epoch': 2, 'sequence_number': 40, 'network_total_transactions': 900, "
            "'content_digest': '" + Base58Of(0x01) + "', 'previous_digest': '" + Base58Of(0x02) +
                "', 'epoch_rolling_transaction_fees': " + kFees +
                ", 'timestamp_ms': 1700000000123, 'checkpoint_commitments': " + commitments +
                ", 'end_of_epoch_data': {'nextEpochValidatorCommittee': " +
                testing::OneMemberCommitteeText(3) +
                ", 'nextEpochProtocolVersion': 7, 'epochCommitments': "
                "[{'CheckpointArtifactsDigest': '" + Base58Of(0x05) +
                "'}]}, 'version_specific_data': [0, 7, 255]}");
}

TEST(CertifiedCheckpoint, SignersMapIsThePortableBitmap) {
  // Positions 0 and 2, worked out by hand from the format: cookie 0x303A, one container, key 0,
  // cardinality 2 (stored as 1), offset 16, then the values 0 and 2.
  const std::vector<std::uint8_t> by_hand = {0x3A, 0x30, 0, 0, 1, 0, 0, 0, 0, 0,
                                             1,    0,    16, 0, 0, 0, 0, 0, 2, 0};
  ASSERT_EQ(PortableArrayBitmap({0, 2}), by_hand);

  CertifiedCheckpointSummary certified;
  certified.data = Summary();
  certified.auth_signature.epoch = 2;
  certified.auth_signature.signers_map.add(2);
  certified.auth_signature.signers_map.add(0);
  const std::string text = form::ToText(certified);
  const std::string auth =
      "'auth_signature': {'epoch': 2, 'signature': '" + Base64Encode(BlsSignature::Bytes{}) +
      "', 'signers_map': " + BytesText(by_hand) + "}}";
  EXPECT_EQ(text, "{'data': " + form::ToText(Summary()) + ", " + auth);

  for (const std::vector<std::uint16_t>& positions :
       std::vector<std::vector<std::uint16_t>>{{5}, {1, 3, 64, 300, 65535}}) {
    AuthorityQuorumSignInfo info;
    for (std::uint16_t position : positions) info.signers_map.add(position);
    EXPECT_NE(form::ToText(info).find("'signers_map': " +
                                      BytesText(PortableArrayBitmap(positions)) + "}"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace veln::types
