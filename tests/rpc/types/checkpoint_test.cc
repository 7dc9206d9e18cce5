// Node messages of certified checkpoints into their checked value types: complete messages, every
// required field missing or invalid with the error that names it, the timestamp arithmetic and the
// signer bitmap.
#include "rpc/types/checkpoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "rpc/types/validator.h"
#include "tests/rpc/types/checkpoint_fixtures.h"

namespace veln::rpc {
namespace {

using namespace testing;  // NOLINT: the fixtures
using types::checkpoint::CheckpointCommitmentKind;
using types::checkpoint::CheckpointSummary;
using types::crypto::validator::ValidatorAggregatedSignature;

// The value-side counterpart of DigestText: both stand for 32 bytes filled with the same value,
// one as a digest and one as its Base58 text.
types::digest::Digest DigestOf(std::uint8_t byte) {
  veln::types::Bytes32 bytes{};
  bytes.fill(byte);
  return types::digest::Digest(bytes);
}

TEST(CheckpointSummaryValue, CompleteMessage) {
  // The fixture's own digest field holds "not read", which is no Base58 digest. That the
  // conversion succeeds shows that this field is ignored.
  auto summary = CheckpointSummary::try_from(Summary());
  ASSERT_TRUE(summary.ok()) << summary.error().to_string();
  EXPECT_EQ(summary->epoch, 7u);
  EXPECT_EQ(summary->sequence_number, 4000u);
  EXPECT_EQ(summary->network_total_transactions, 123456u);
  EXPECT_EQ(summary->content_digest, DigestOf(0x01));
  EXPECT_EQ(summary->previous_digest, DigestOf(0x02));
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(summary->epoch_rolling_transaction_fees, (types::fee::TransactionFee{10, 20, 30, 60}));
  // 1700000000 s * 1000 + 123456789 ns / 1000000 = 1700000000123, with the remaining 456789 ns cut
  // off.
  EXPECT_EQ(summary->timestamp_ms, 1700000000123u);
  ASSERT_EQ(summary->checkpoint_commitments.size(), 2u);
  // The numeric kinds 1 and 2 of the message map to these two enumerators, and the order of the
  // list is kept.
  EXPECT_EQ(summary->checkpoint_commitments[0].kind,
            CheckpointCommitmentKind::kECMHLiveObjectSetDigest);
  EXPECT_EQ(summary->checkpoint_commitments[0].digest, DigestOf(0x03));
  EXPECT_EQ(summary->checkpoint_commitments[1].kind,
            CheckpointCommitmentKind::kCheckpointArtifactsDigest);
  EXPECT_EQ(summary->checkpoint_commitments[1].digest, DigestOf(0x04));
  EXPECT_TRUE(summary->version_specific_data.empty());

  ASSERT_TRUE(summary->end_of_epoch_data.has_value());
  const auto& end = *summary->end_of_epoch_data;
  EXPECT_EQ(end.next_epoch_protocol_version, 5u);
  ASSERT_EQ(end.epoch_commitments.size(), 1u);
  EXPECT_EQ(end.epoch_commitments[0].digest, DigestOf(0x07));
  const auto& committee = end.next_epoch_validator_committee;
  EXPECT_EQ(committee.epoch, 8u);
  ASSERT_EQ(committee.members.size(), 2u);
  // The second member is checked because its values all differ from the first one's: port 8002 and
  // key bytes 0x12 and 0x22. Reading the wrong member would therefore show.
  const auto& second = committee.members[1];
  EXPECT_EQ(second.authority_key, BlsKey(2));
  EXPECT_EQ(second.weight, 4000u);
  EXPECT_EQ(second.network_metadata.consensus_address, "/ip4/127.0.0.1/tcp/8002");
  EXPECT_EQ(second.network_metadata.hostname, "validator-2");
  EXPECT_EQ(second.network_metadata.protocol_key, Filled(32, 0x12));
  EXPECT_EQ(second.network_metadata.network_key, Filled(32, 0x22));
}

TEST(CheckpointSummaryValue, OptionalPartsStayAbsent) {
  auto message = Summary();
  // These are the parts a summary may lack without an error. An absent optional stays absent and
  // is not replaced by a default, and an empty commitment list is valid.
  message.previous_digest.reset();
  message.end_of_epoch_data.reset();
  message.commitments.clear();
  auto summary = CheckpointSummary::try_from(message);
  ASSERT_TRUE(summary.ok()) << summary.error().to_string();
  EXPECT_FALSE(summary->previous_digest.has_value());
  EXPECT_FALSE(summary->end_of_epoch_data.has_value());
  EXPECT_TRUE(summary->checkpoint_commitments.empty());
}

// One change to a complete message and the full error text it must lead to. The change gets a
// reference, so it edits the caller's copy in place.
struct FailureCase {
  std::string name;
  std::function<void(pv::CheckpointSummary&)> change;
  std::string error;
};

TEST(CheckpointSummaryValue, EachFieldNamedWhenMissingOrInvalid) {
  // The return type is written out because a lambda would otherwise return a copy, and the changes
  // would never reach the message. Both optionals must be set, as they are in a fresh Summary().
  auto committee_of = [](pv::CheckpointSummary& s) -> pv::ValidatorCommittee& {
    return *s.end_of_epoch_data->next_epoch_validator_committee;
  };
  // Takes the second member, so the metadata cases also show that members after the first are
  // checked.
  auto metadata_of = [&](pv::CheckpointSummary& s) -> pv::ValidatorNetworkMetadata& {
    return *committee_of(s).members[1].network_metadata;
  };
  // Errors from inside the committee are wrapped as an invalid committee field, with the whole
  // inner text as the description. A missing epoch thus reads "... field:
  // next_epoch_validator_committee reason: FIELD_INVALID description: error converting from
  // protobuf: field: epoch reason: FIELD_MISSING".
  auto in_committee = [](const std::string& inner) {
    return Invalid("next_epoch_validator_committee", inner);
  };
  // Most rows break one field and expect its name; rows with two faults fix the order in which
  // fields are read. Some names need care: a missing timestamp is reported as timestamp_ms, the
  // name on the value side, and an absent commitment kind or digest counts as invalid, not
  // missing. An empty previous digest is an error, while an absent one is allowed.
  const FailureCase cases[] = {
      {"epoch", [](auto& s) { s.epoch.reset(); }, Missing("epoch")},
      {"sequence", [](auto& s) { s.sequence_number.reset(); }, Missing("sequence_number")},
      {"transactions", [](auto& s) { s.total_network_transactions.reset(); },
       Missing("total_network_transactions")},
      {"content", [](auto& s) { s.content_digest.reset(); }, Missing("content_digest")},
      {"content bad", [](auto& s) { s.content_digest = "0OIl"; },
       Invalid("content_digest", kBadDigest)},
      {"content short", [](auto& s) { s.content_digest = Base58Encode(Filled(31, 9)); },
       Invalid("content_digest", kBadDigest)},
      {"previous bad", [](auto& s) { s.previous_digest = ""; },
       Invalid("previous_digest", kBadDigest)},
      {"fees", [](auto& s) { s.epoch_rolling_transaction_fees.reset(); },
       Missing("epoch_rolling_transaction_fees")},
      // The fee conversion's own error, unwrapped.
      {"fee amount", [](auto& s) { s.epoch_rolling_transaction_fees->value_fee.reset(); },
       Missing("value_fee")},
      {"timestamp", [](auto& s) { s.timestamp.reset(); }, Missing("timestamp_ms")},
      {"seconds",
       [](auto& s) {
         // Times before 1970 cannot be held in an unsigned millisecond count, so negative seconds
         // are refused and not wrapped.
         s.timestamp = proto::Timestamp{-1, 0};
       },
       Invalid("seconds", kOutOfRange)},
      {"nanos",
       [](auto& s) {
         // Negative nanos are refused on their own, with a field name that differs from the one
         // for seconds.
         s.timestamp = proto::Timestamp{0, -1};
       },
       Invalid("nanos", kOutOfRange)},
      {"both negative",
       [](auto& s) {
         // With both out of range, seconds is the one reported, so it must be checked first.
         s.timestamp = proto::Timestamp{-1, -1};
       },
       Invalid("seconds", kOutOfRange)},
      {"too late",
       [](auto& s) {
         // Each field is in range by itself, but 2^63 - 1 seconds are about 9.2 * 10^21 ms, far
         // above the 64-bit limit of about 1.8 * 10^19. The error therefore names the sum.
         s.timestamp = proto::Timestamp{std::numeric_limits<std::int64_t>::max(), 0};
       },
       Invalid("seconds + nanos", kOutOfRange)},
      {"kind 3", [](auto& s) { s.commitments[1].kind = 3; },
       Invalid("kind", "unknown CheckpointCommitmentKind")},
      {"kind 0", [](auto& s) { s.commitments[0].kind = 0; },
       Invalid("kind", "unknown CheckpointCommitmentKind")},
      {"kind negative", [](auto& s) { s.commitments[0].kind = -1; },
       Invalid("kind", "unknown CheckpointCommitmentKind")},
      {"kind absent", [](auto& s) { s.commitments[0].kind.reset(); },
       Invalid("kind", "unknown CheckpointCommitmentKind")},
      {"kind before digest",
       [](auto& s) {
         // Both fields are bad, and only the kind is reported, so the kind is checked before the
         // digest is parsed.
         s.commitments[0].kind = 9;
         s.commitments[0].digest = "bad";
       },
       Invalid("kind", "unknown CheckpointCommitmentKind")},
      {"commitment digest absent", [](auto& s) { s.commitments[0].digest.reset(); },
       Invalid("digest", kBadDigest)},
      {"commitment digest bad", [](auto& s) { s.commitments[1].digest = "xyz"; },
       Invalid("digest", kBadDigest)},
      {"protocol version",
       [](auto& s) { s.end_of_epoch_data->next_epoch_protocol_version.reset(); },
       Missing("next_epoch_protocol_version")},
      {"version before committee",
       [](auto& s) {
         // The protocol version is read before the committee, so its absence hides the missing
         // committee.
         s.end_of_epoch_data->next_epoch_protocol_version.reset();
         s.end_of_epoch_data->next_epoch_validator_committee.reset();
       },
       Missing("next_epoch_protocol_version")},
      {"committee", [](auto& s) { s.end_of_epoch_data->next_epoch_validator_committee.reset(); },
       Missing("next_epoch_validator_committee")},
      {"committee epoch", [&](auto& s) { committee_of(s).epoch.reset(); },
       in_committee(Missing("epoch"))},
      {"authority key", [&](auto& s) { committee_of(s).members[1].authority_key.reset(); },
       in_committee(Missing("authority_key"))},
      {"weight", [&](auto& s) { committee_of(s).members[0].weight.reset(); },
       in_committee(Missing("weight"))},
      {"metadata", [&](auto& s) { committee_of(s).members[0].network_metadata.reset(); },
       in_committee(Missing("network_metadata"))},
      {"consensus address", [&](auto& s) { metadata_of(s).consensus_address.reset(); },
       in_committee(Missing("consensus_address"))},
      {"hostname", [&](auto& s) { metadata_of(s).hostname.reset(); },
       in_committee(Missing("hostname"))},
      {"protocol key", [&](auto& s) { metadata_of(s).protocol_key.reset(); },
       in_committee(Missing("protocol_key"))},
      {"network key", [&](auto& s) { metadata_of(s).network_key.reset(); },
       in_committee(Missing("network_key"))},
      {"metadata order",
       [&](auto& s) {
         // The hostname comes before the network key in the order of checks.
         metadata_of(s).hostname.reset();
         metadata_of(s).network_key.reset();
       },
       in_committee(Missing("hostname"))},
      // Epoch commitments are not inside the committee, so their error is not wrapped.
      {"epoch commitment", [](auto& s) { s.end_of_epoch_data->epoch_commitments[0].kind = 7; },
       Invalid("kind", "unknown CheckpointCommitmentKind")},
      // The first failure in field order wins.
      {"epoch before digest",
       [](auto& s) {
         // An absent epoch stops the conversion before the bad digest text is parsed.
         s.epoch.reset();
         s.content_digest = "bad";
       },
       Missing("epoch")},
      {"timestamp before commitments",
       [](auto& s) {
         // The commitments are converted after the timestamp, so their unknown kind goes
         // unreported.
         s.timestamp.reset();
         s.commitments[0].kind = 5;
       },
       Missing("timestamp_ms")},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh complete message, so changes do not carry over from one case
    // to the next.
    auto message = Summary();
    c.change(message);
    auto summary = CheckpointSummary::try_from(message);
    ASSERT_FALSE(summary.ok()) << c.name;
    EXPECT_EQ(summary.error().to_string(), c.error) << c.name;
  }
}

TEST(CheckpointSummaryValue, CommitteeErrorKeepsTheInnerErrorAsItsSource) {
  auto message = Summary();
  message.end_of_epoch_data->next_epoch_validator_committee->epoch.reset();
  auto summary = CheckpointSummary::try_from(message);
  ASSERT_FALSE(summary.ok());
  // Besides the joined text, the outer error keeps the inner one as a structured source. A caller
  // can read the inner field and reason without parsing the message, and flattening the error to a
  // string would break that.
  const auto& source = summary.error().source();
  ASSERT_TRUE(source.has_value());
  ASSERT_NE(source->nested(), nullptr);
  EXPECT_EQ(source->nested()->field_violation().field, "epoch");
  EXPECT_EQ(source->nested()->field_violation().reason, "FIELD_MISSING");
}

TEST(CheckpointSummaryValue, MillisecondsFromSecondsAndNanos) {
  struct Case {
    std::int64_t seconds;
    std::int32_t nanos;
    std::uint64_t millis;
  };
  // The formula is seconds * 1000 + nanos / 1000000 with integer division. Nanos above 999999999
  // are accepted: 2147483647 ns give 2147 ms. The last row hits the limit exactly, as
  // 18446744073709551 * 1000 + 615 = 18446744073709551615 = 2^64 - 1, and its remaining 999999 ns
  // are cut off.
  const Case cases[] = {
      {0, 0, 0},
      {1, 999'999'999, 1999},    // truncated, not rounded
      {0, 2'000'000'000, 2000},  // whole seconds in the nanos carry over
      {0, 999'999, 0},
      {0, 1'000'000, 1},
      {0, std::numeric_limits<std::int32_t>::max(), 2147},
      {18446744073709551, 615'999'999, std::numeric_limits<std::uint64_t>::max()},
  };
  for (const auto& c : cases) {
    auto message = Summary();
    message.timestamp = proto::Timestamp{c.seconds, c.nanos};
    auto summary = CheckpointSummary::try_from(message);
    ASSERT_TRUE(summary.ok()) << c.seconds << " " << c.nanos << ": " << summary.error().to_string();
    EXPECT_EQ(summary->timestamp_ms, c.millis) << c.seconds << " " << c.nanos;
  }
  auto message = Summary();
  // One millisecond more than the last case: 616 in place of 615 takes the sum to 2^64, which must
  // fail and not wrap to 0.
  message.timestamp = proto::Timestamp{18446744073709551, 616'000'000};
  auto summary = CheckpointSummary::try_from(message);
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.error().to_string(), Invalid("seconds + nanos", kOutOfRange));
}

TEST(CheckpointSummaryValue, AuthorityKeyBytesAreNotCheckedHere) {
  auto message = Summary();
  auto& member = message.end_of_epoch_data->next_epoch_validator_committee->members[0];
  // The key has 95 bytes where a real one has 96, the address does not parse and the protocol key
  // has 3 bytes, yet all three pass unchanged. This step only asks that the fields are present;
  // their content is judged in the conversion to domain records, which has its own error texts.
  member.authority_key = Filled(95, 0xab);
  member.network_metadata->consensus_address = "not an address";
  member.network_metadata->protocol_key = Filled(3, 1);
  auto summary = CheckpointSummary::try_from(message);
  ASSERT_TRUE(summary.ok()) << summary.error().to_string();
  const auto& converted = summary->end_of_epoch_data->next_epoch_validator_committee.members[0];
  EXPECT_EQ(converted.authority_key, Filled(95, 0xab));
  EXPECT_EQ(converted.network_metadata.consensus_address, "not an address");
  EXPECT_EQ(converted.network_metadata.protocol_key, Filled(3, 1));
}

TEST(AggregatedSignatureValue, CompleteMessage) {
  auto signature = ValidatorAggregatedSignature::try_from(Signature());
  ASSERT_TRUE(signature.ok()) << signature.error().to_string();
  EXPECT_EQ(signature->epoch, 7u);
  const auto expected = BlsSign(1, "checkpoint 4000");
  // The value type holds the signature in its own fixed-size form, so it is copied into a vector
  // to compare it with the fixture's bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(signature->signature.begin(), signature->signature.end()),
            expected);
  // The message lists the signers as 3, 1, 3; as a set that leaves two entries.
  EXPECT_EQ(signature->bitmap.cardinality(), 2u);
  EXPECT_TRUE(signature->bitmap.contains(1));
  EXPECT_TRUE(signature->bitmap.contains(3));
}

TEST(AggregatedSignatureValue, BitmapTakesAnyIndexesOnce) {
  auto message = Signature();
  // The indexes are unsorted, repeat 0, go beyond 16 bits with 70000 and include the largest
  // 32-bit value. No index is checked against a committee size here.
  message.bitmap = {std::numeric_limits<std::uint32_t>::max(), 0, 70000, 0};
  auto signature = ValidatorAggregatedSignature::try_from(message);
  ASSERT_TRUE(signature.ok());
  std::vector<std::uint32_t> indexes(signature->bitmap.begin(), signature->bitmap.end());
  // Iterating the bitmap gives each index once in ascending order, whatever the order in the
  // message.
  EXPECT_EQ(indexes,
            (std::vector<std::uint32_t>{0, 70000, std::numeric_limits<std::uint32_t>::max()}));

  // An empty list is valid and gives an empty bitmap, not a missing-field error.
  message.bitmap.clear();
  signature = ValidatorAggregatedSignature::try_from(message);
  ASSERT_TRUE(signature.ok());
  EXPECT_TRUE(signature->bitmap.isEmpty());
}

TEST(AggregatedSignatureValue, EachFieldNamedWhenMissingOrInvalid) {
  const std::string kSliceLength = "could not convert slice to array";
  struct Case {
    std::string name;
    std::function<void(pv::ValidatorAggregatedSignature&)> change;
    std::string error;
  };
  // A signature needs exactly 48 bytes, so the rows try one less, one more, none and the 96 bytes
  // of a public key. A present but empty signature is invalid, while an absent one is reported as
  // missing.
  const Case cases[] = {
      {"epoch", [](auto& s) { s.epoch.reset(); }, Missing("epoch")},
      {"signature", [](auto& s) { s.signature.reset(); }, Missing("signature")},
      {"47 bytes", [](auto& s) { s.signature->pop_back(); }, Invalid("signature", kSliceLength)},
      {"49 bytes", [](auto& s) { s.signature->push_back(0); }, Invalid("signature", kSliceLength)},
      {"empty", [](auto& s) { s.signature->clear(); }, Invalid("signature", kSliceLength)},
      {"96 bytes", [](auto& s) { s.signature = BlsKey(1); }, Invalid("signature", kSliceLength)},
  };
  for (const auto& c : cases) {
    auto message = Signature();
    c.change(message);
    auto signature = ValidatorAggregatedSignature::try_from(message);
    ASSERT_FALSE(signature.ok()) << c.name;
    EXPECT_EQ(signature.error().to_string(), c.error) << c.name;
  }
  // 48 bytes that are no curve point pass here: only the length is this step's concern.
  auto message = Signature();
  // The same bytes are refused later, when the domain conversion decodes the point.
  message.signature = Filled(48, 0xff);
  EXPECT_TRUE(ValidatorAggregatedSignature::try_from(message).ok());
}

}  // namespace
}  // namespace veln::rpc
