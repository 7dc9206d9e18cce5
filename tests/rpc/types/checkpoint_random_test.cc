// Seeded random certified-checkpoint messages through every conversion from message to value type
// to domain record: each ends in an error with a text or in a record, never in a crash. Messages
// come two ways: valid fixtures with random fields changed, and fixture bytes with random bytes
// changed that still decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rpc/proto/codec.h"
#include "rpc/types/checkpoint.h"
#include "rpc/types/validator.h"
#include "rpc/utils/into_domain/checkpoint.h"
#include "tests/rpc/types/checkpoint_fixtures.h"

namespace veln::rpc {
namespace {

using namespace testing;  // NOLINT: the fixtures
namespace value = types::checkpoint;
using types::crypto::validator::ValidatorAggregatedSignature;

// The seed is fixed so that a failing round comes back when the same build is run again. Adding or
// removing a draw anywhere in Chaos shifts all later draws and so gives different messages.
constexpr std::uint64_t kSeed = 0x5eed'c0ffee;
constexpr int kRounds = 1500;

class Chaos {
 public:
  explicit Chaos(std::uint64_t seed) : random_(seed) {}

  bool OneIn(int n) { return Below(n) == 0; }
  // The bound must not be zero, because the remainder would be undefined. Callers with a size that
  // can be zero test for it first or add one.
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }

  std::uint64_t Number() {
    // The edges surround 10000, the sum that a committee's voting powers must reach, and add zero,
    // one and the largest value for overflow. A plain 64-bit draw would hardly ever land on them,
    // so half of the results come from this table.
    static const std::uint64_t kEdges[] = {0,     1,     9999,
                                           10000, 10001, std::numeric_limits<std::uint64_t>::max()};
    return OneIn(2) ? kEdges[Below(std::size(kEdges))] : random_();
  }

  std::vector<std::uint8_t> Bytes(std::vector<std::uint8_t> valid) {
    switch (Below(4)) {
      case 0:
        return valid;
      case 1:
        // The mask runs from 1 to 255 and is never zero, so the chosen byte really changes.
        if (!valid.empty()) valid[Below(valid.size())] ^= static_cast<std::uint8_t>(1 + Below(255));
        return valid;
      case 2:
        return Filled(Below(100), static_cast<std::uint8_t>(random_()));
      default: {
        // Lengths from 0 to 99 take in 32, 48 and 96, the sizes of the network keys, signatures
        // and authority keys, so random content can also get past the length checks.
        std::vector<std::uint8_t> bytes(Below(100));
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random_());
        return bytes;
      }
    }
  }

  std::string Text(std::string valid) {
    static const char* const kPieces[] = {"/",
                                          "ip4",
                                          "ip6",
                                          "tcp",
                                          "udp",
                                          "dns",
                                          "p2p",
                                          "unix",
                                          "127.0.0.1",
                                          "::1",
                                          "8080",
                                          "99999",
                                          "x",
                                          "",
                                          "\xff",
                                          "quic-v1",
                                          "http",
                                          "1",
                                          "11111111111111111111111111111111"};
    switch (Below(3)) {
      case 0:
        return valid;
      case 1: {
        std::string text;
        for (std::uint64_t n = Below(8); n > 0; --n) text += kPieces[Below(std::size(kPieces))];
        return text;
      }
      default: {
        // The bytes are arbitrary, so the text may hold NUL characters and invalid UTF-8.
        std::string text(Below(60), '\0');
        for (auto& c : text) c = static_cast<char>(random_());
        return text;
      }
    }
  }

  template <class T>
  void MaybeDrop(std::optional<T>& field) {
    // The odds are low because they multiply over the fields. All four fields of a member's
    // metadata survive with a chance of (11/12)^4, about 71 percent; a much higher drop rate would
    // leave hardly any complete summary to reach the domain step.
    if (OneIn(12)) field.reset();
  }

  void Change(pv::ValidatorNetworkMetadata& metadata) {
    MaybeDrop(metadata.consensus_address);
    MaybeDrop(metadata.hostname);
    MaybeDrop(metadata.protocol_key);
    MaybeDrop(metadata.network_key);
    // Presence is tested first, since the field may just have been dropped and is dereferenced
    // below.
    if (metadata.consensus_address && OneIn(4)) {
      metadata.consensus_address = Text(*metadata.consensus_address);
    }
    if (metadata.protocol_key && OneIn(6)) metadata.protocol_key = Bytes(*metadata.protocol_key);
    if (metadata.network_key && OneIn(6)) metadata.network_key = Bytes(*metadata.network_key);
  }

  void Change(pv::ValidatorCommittee& committee) {
    MaybeDrop(committee.epoch);
    if (OneIn(4)) {
      // Repeated members, members of other seeds, none at all.
      committee.members.clear();
      // Up to four members are drawn from seeds 1 to 4, so the same key often appears twice and
      // the merging of members gets used.
      for (std::uint64_t n = Below(5); n > 0; --n) {
        committee.members.push_back(Member(static_cast<std::uint8_t>(1 + Below(4)), Number()));
      }
    }
    for (auto& member : committee.members) {
      MaybeDrop(member.authority_key);
      MaybeDrop(member.weight);
      MaybeDrop(member.network_metadata);
      if (member.authority_key && OneIn(6)) member.authority_key = Bytes(*member.authority_key);
      if (member.weight && OneIn(6)) member.weight = Number();
      if (member.network_metadata) Change(*member.network_metadata);
    }
  }

  void Change(std::vector<pv::CheckpointCommitment>& commitments) {
    // Kinds 0 to 3 are drawn, of which only 1 and 2 are known, so the added entry is valid about
    // half the time.
    if (OneIn(5)) commitments.push_back(Commitment(static_cast<std::int32_t>(Below(4)), 9));
    for (auto& commitment : commitments) {
      MaybeDrop(commitment.kind);
      MaybeDrop(commitment.digest);
      // This also sets a kind that was dropped just above, and a random 32-bit value is almost
      // surely unknown.
      if (OneIn(8)) commitment.kind = static_cast<std::int32_t>(random_());
      if (commitment.digest && OneIn(6)) commitment.digest = Text(*commitment.digest);
    }
  }

  void Change(pv::CheckpointSummary& summary) {
    MaybeDrop(summary.epoch);
    MaybeDrop(summary.sequence_number);
    MaybeDrop(summary.total_network_transactions);
    MaybeDrop(summary.content_digest);
    MaybeDrop(summary.previous_digest);
    MaybeDrop(summary.epoch_rolling_transaction_fees);
    MaybeDrop(summary.timestamp);
    MaybeDrop(summary.end_of_epoch_data);
    if (summary.content_digest && OneIn(6)) summary.content_digest = Text(*summary.content_digest);
    if (summary.epoch_rolling_transaction_fees) {
      MaybeDrop(summary.epoch_rolling_transaction_fees->total_fee);
    }
    if (summary.timestamp && OneIn(3)) {
      // The largest unsigned edge turns into -1 here, and the random nanos are negative about half
      // the time, so the range checks on both fields are reached.
      summary.timestamp->seconds = static_cast<std::int64_t>(Number());
      summary.timestamp->nanos = static_cast<std::int32_t>(random_());
    }
    Change(summary.commitments);
    // The nested parts are changed only if they survived the drops above, which is why the drops
    // come first.
    if (auto& end = summary.end_of_epoch_data) {
      MaybeDrop(end->next_epoch_protocol_version);
      MaybeDrop(end->next_epoch_validator_committee);
      if (end->next_epoch_validator_committee) Change(*end->next_epoch_validator_committee);
      Change(end->epoch_commitments);
    }
  }

  void Change(pv::ValidatorAggregatedSignature& signature) {
    MaybeDrop(signature.epoch);
    MaybeDrop(signature.signature);
    if (signature.signature && OneIn(2)) signature.signature = Bytes(*signature.signature);
    for (std::uint64_t n = Below(4); n > 0; --n) {
      signature.bitmap.push_back(static_cast<std::uint32_t>(random_()));
    }
  }

  // Encoded bytes with a few bytes changed, cut or grown.
  std::vector<std::uint8_t> Garble(std::vector<std::uint8_t> bytes) {
    // The emptiness test protects Below from a bound of zero. A drawn byte can equal the one it
    // replaces, so now and then the bytes come out unchanged.
    for (std::uint64_t n = 1 + Below(4); n > 0 && !bytes.empty(); --n) {
      bytes[Below(bytes.size())] = static_cast<std::uint8_t>(random_());
    }
    // The new length lies between 0 and the current size, so this step shortens the bytes or
    // leaves them as they are.
    if (OneIn(4)) bytes.resize(Below(bytes.size() + 1));
    return bytes;
  }

 private:
  std::mt19937_64 random_;
};

// Counts how the conversions ended, so the test can tell that both ends were reached.
struct Outcomes {
  int records = 0;
  int errors = 0;

  // Returns whether the result holds a value, so callers can use it as the condition for the next
  // step. Each error must also carry a non-empty text.
  template <class R>
  bool Note(const R& result) {
    if (result.ok()) {
      ++records;
      return true;
    }
    ++errors;
    EXPECT_FALSE(result.error().message().empty());
    return false;
  }
};

void ConvertSummary(const pv::CheckpointSummary& message, Outcomes& outcomes) {
  auto summary = value::CheckpointSummary::try_from(message);
  if (!outcomes.Note(summary)) return;
  auto record = utils::try_from(std::move(*summary));
  if (outcomes.Note(record) && record->end_of_epoch_data) {
    // Voting powers reach up to 2^64 - 1, so adding them needs a type wider than 64 bits to avoid
    // wrapping.
    unsigned __int128 total = 0;
    for (const auto& [key, power] :
         record->end_of_epoch_data->next_epoch_committee.voting_rights()) {
      total += power;
    }
    EXPECT_EQ(static_cast<std::uint64_t>(total), 10000u);
  }
}

// The nested conversions on their own, as other callers use them.
void ConvertParts(const pv::CheckpointSummary& message, Outcomes& outcomes) {
  // ConvertSummary stops at the first failure and would often not get to these nested types.
  // Converting them straight from the message reaches them even when an outer field is missing.
  for (const auto& commitment : message.commitments) {
    outcomes.Note(value::CheckpointCommitment::try_from(commitment));
  }
  if (!message.end_of_epoch_data) return;
  auto end = value::EndOfEpochData::try_from(*message.end_of_epoch_data);
  if (outcomes.Note(end)) outcomes.Note(utils::try_from(std::move(*end)));
  if (const auto& committee = message.end_of_epoch_data->next_epoch_validator_committee) {
    auto converted = value::ValidatorCommittee::try_from(*committee);
    if (outcomes.Note(converted)) outcomes.Note(utils::try_from(std::move(*converted)));
    for (const auto& member : committee->members) {
      outcomes.Note(value::ValidatorCommitteeMember::try_from(member));
      if (member.network_metadata) {
        outcomes.Note(value::ValidatorNetworkMetadata::try_from(*member.network_metadata));
      }
    }
  }
}

void ConvertSignature(const pv::ValidatorAggregatedSignature& message, Outcomes& outcomes) {
  auto signature = ValidatorAggregatedSignature::try_from(message);
  if (outcomes.Note(signature))
    outcomes.Note(utils::try_from(std::move(*signature)));
}

TEST(RandomCheckpointMessages, ChangedFieldsEndInARecordOrAnError) {
  Chaos chaos(kSeed);
  Outcomes outcomes;
  for (int round = 0; round < kRounds; ++round) {
    auto summary = Summary();
    chaos.Change(summary);
    ConvertSummary(summary, outcomes);
    ConvertParts(summary, outcomes);
    auto signature = Signature();
    chaos.Change(signature);
    ConvertSignature(signature, outcomes);
  }
  // At least 151 of each kind are needed. Should a change to Chaos make nearly all messages fail,
  // or nearly all pass, the test would lose its worth without this check.
  EXPECT_GT(outcomes.records, kRounds / 10);
  EXPECT_GT(outcomes.errors, kRounds / 10);
}

TEST(RandomCheckpointMessages, GarbledBytesThatDecodeEndInARecordOrAnError) {
  // A different seed keeps this test from replaying the draws of the one above.
  Chaos chaos(kSeed + 1);
  Outcomes outcomes;
  const auto summary_bytes = proto::Encode(Summary());
  const auto signature_bytes = proto::Encode(Signature());
  int decoded = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Garble takes its argument by value, so each round starts again from the intact encoding and
    // damage does not pile up.
    auto summary = proto::Decode<pv::CheckpointSummary>(chaos.Garble(summary_bytes));
    if (summary.ok()) {
      ++decoded;
      ConvertSummary(*summary, outcomes);
      ConvertParts(*summary, outcomes);
    }
    auto signature = proto::Decode<pv::ValidatorAggregatedSignature>(chaos.Garble(signature_bytes));
    if (signature.ok()) ConvertSignature(*signature, outcomes);
  }
  // Rounds whose bytes do not decode exercise no conversion, so a minimum number of decoded
  // summaries is required. Signatures are not part of this count.
  EXPECT_GT(decoded, kRounds / 10);
  EXPECT_GT(outcomes.records, 0);
  EXPECT_GT(outcomes.errors, 0);
}

}  // namespace
}  // namespace veln::rpc
