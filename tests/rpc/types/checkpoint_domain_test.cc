// Certified-checkpoint messages all the way to domain records (message, value type, record): the
// records' Python forms against records built by hand from the fixtures, the committee's key,
// address and voting rules with their texts, and the quorum signature's point check.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "common/encoding/base64.h"
#include "rpc/types/checkpoint.h"
#include "rpc/types/validator.h"
#include "rpc/utils/into_domain/checkpoint.h"
#include "tests/rpc/types/checkpoint_fixtures.h"
#include "types/form/write.h"

namespace veln::rpc {
namespace {

using namespace testing;  // NOLINT: the fixtures
namespace domain = veln::types;
using types::checkpoint::CheckpointSummary;
using types::checkpoint::ValidatorCommittee;
using types::crypto::validator::ValidatorAggregatedSignature;

// Copies bytes into a fixed-size array. The input may hold at most N values, since the copy runs
// to the end of the input; a shorter input leaves the tail at zero because out is
// value-initialized.
template <class T, std::size_t N>
std::array<T, N> Array(const std::vector<T>& bytes) {
  std::array<T, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

domain::Bytes32 Bytes32Of(std::uint8_t byte) {
  domain::Bytes32 bytes{};
  bytes.fill(byte);
  return bytes;
}

// Message to value type (which must succeed) to domain record.
Result<domain::CheckpointSummary, utils::SdkTypeConversionError> SummaryRecord(
    const pv::CheckpointSummary& message) {
  // Two steps run here, message to value and value to record. Callers pass a message whose fields
  // are all present, so an error in the returned result comes from the second step, which is the
  // one these tests look at.
  auto value = CheckpointSummary::try_from(message);
  if (!value.ok()) ADD_FAILURE() << value.error().to_string();
  return utils::try_from(std::move(*value));
}

Result<domain::Committee, utils::CommitteeConversionError> CommitteeRecord(
    const pv::ValidatorCommittee& message) {
  // Works like SummaryRecord, but the second step returns the committee's own error type. That
  // type can tell a bad member from a broken voting rule, which MemberErrorsAreConversionErrors
  // relies on.
  auto value = ValidatorCommittee::try_from(message);
  if (!value.ok()) ADD_FAILURE() << value.error().to_string();
  return utils::try_from(std::move(*value));
}

// The authority that Member(seed, weight) describes.
domain::Authority ExpectedAuthority(std::uint8_t seed, std::uint64_t weight) {
  // The values must stay in step with Member in the fixtures. Seed 1 gives port 8001,
  // "validator-1", a protocol key of 32 bytes 0x11 and a network key of 32 bytes 0x21. The two
  // base values differ so that swapped keys would show in a comparison.
  domain::Authority authority;
  authority.stake = weight;
  authority.address =
      *domain::Multiaddr::from_str("/ip4/127.0.0.1/tcp/" + std::to_string(8000 + seed));
  authority.hostname = "validator-" + std::to_string(seed);
  authority.protocol_key = domain::ProtocolPublicKey(Bytes32Of(0x10 + seed));
  authority.network_key = domain::NetworkPublicKey(Bytes32Of(0x20 + seed));
  authority.authority_key = *domain::BlsPublicKey::from_bytes(BlsKey(seed));
  return authority;
}

// A member is looked up by its compressed 96-byte public key, so this builds the same key that the
// record's authorities and voting rights are indexed by.
domain::AuthorityPublicKeyBytes Name(std::uint8_t seed) {
  return domain::AuthorityPublicKeyBytes(Array<std::uint8_t, 96>(BlsKey(seed)));
}

domain::Committee ExpectedCommittee() {
  // Built directly from domain types and not through the conversion, so the comparison has an
  // independent side. The two stakes add up to 10000, which the voting rules demand, and each
  // stake appears both as a voting right and inside its authority.
  return *domain::Committee::New(
      8, {{Name(1), 6000}, {Name(2), 4000}},
      {{Name(1), ExpectedAuthority(1, 6000)}, {Name(2), ExpectedAuthority(2, 4000)}});
}

domain::CheckpointSummary ExpectedSummary() {
  domain::CheckpointSummary summary;
  summary.epoch = 7;
  summary.sequence_number = 4000;
  summary.network_total_transactions = 123456;
  summary.content_digest = domain::CheckpointContentsDigest(Bytes32Of(0x01));
  summary.previous_digest = domain::CheckpointDigest(Bytes32Of(0x02));
  // The order is base, operation, value and total fee, as the Python form in the next test shows.
  summary.epoch_rolling_transaction_fees = {10, 20, 30, 60};
  // 1700000000 seconds are 1700000000000 ms, and 123456789 ns add 123 whole ms.
  summary.timestamp_ms = 1700000000123;
  // The order follows the message: its kind 1 commitment becomes the first alternative and its
  // kind 2 commitment the second.
  summary.checkpoint_commitments = {
      domain::ECMHLiveObjectSetDigest{domain::Digest(Bytes32Of(0x03))},
      domain::CheckpointArtifactsDigest{domain::Digest(Bytes32Of(0x04))}};
  summary.end_of_epoch_data = domain::EndOfEpochData{
      ExpectedCommittee(), 5, {domain::CheckpointArtifactsDigest{domain::Digest(Bytes32Of(0x07))}}};
  return summary;
}

TEST(CheckpointSummaryRecord, CompleteMessage) {
  auto summary = SummaryRecord(Summary());
  ASSERT_TRUE(summary.ok()) << summary.error().message();
  // Both sides are compared as text, so a mismatch prints two readable records. Only what the text
  // form writes out takes part in the comparison.
  EXPECT_EQ(domain::form::ToText(*summary), domain::form::ToText(ExpectedSummary()));
}

TEST(CheckpointSummaryRecord, PythonFormWithoutEndOfEpochData) {
  auto message = Summary();
  // Dropping both optional parts shows how None is written, and it keeps the long committee text
  // out of the literal below.
  message.previous_digest.reset();
  message.end_of_epoch_data.reset();
  auto summary = SummaryRecord(message);
  ASSERT_TRUE(summary.ok()) << summary.error().message();
  // The text is spelled out in full because comparing two ToText results cannot notice a fault in
  // ToText itself. The two commitment kinds are written differently: the first nests its digest in
  // a dict with a 'digest' key, the second holds the bare Base58 string.
  EXPECT_EQ(domain::form::ToText(*summary),
            "{'epoch': 7, 'sequence_number': 4000, 'network_total_transactions': 123456, "
            "'content_digest': '" +
                DigestText(0x01) +
                "', 'previous_digest': None, "
                "'epoch_rolling_transaction_fees': {'base_fee': 10, 'operation_fee': 20, "
                "'value_fee': 30, 'total_fee': 60}, 'timestamp_ms': 1700000000123, "
                "'checkpoint_commitments': [{'ECMHLiveObjectSetDigest': {'digest': '" +
                DigestText(0x03) + "'}}, {'CheckpointArtifactsDigest': '" + DigestText(0x04) +
                "'}], 'end_of_epoch_data': None, 'version_specific_data': []}");
}

TEST(CommitteeRecord, PythonFormOfATwoMemberCommittee) {
  auto committee = CommitteeRecord(Committee());
  ASSERT_TRUE(committee.ok()) << committee.error().message();
  EXPECT_EQ(domain::form::ToText(*committee), domain::form::ToText(ExpectedCommittee()));
  // Spelled out for one member, so the comparison above cannot hide a shared fault.
  const std::string key = Base64Encode(BlsKey(1));
  // Searching for a substring leaves open which member is written first. The authority key appears
  // twice, once as the dictionary key and once as the 'authority_key' field, both in Base64.
  EXPECT_NE(domain::form::ToText(*committee)
                .find("'" + key +
                      "': {'stake': 6000, 'address': '/ip4/127.0.0.1/tcp/8001', "
                      "'hostname': 'validator-1', 'protocol_key': '" +
                      Base64Encode(Filled(32, 0x11)) + "', 'network_key': '" +
                      Base64Encode(Filled(32, 0x21)) + "', 'authority_key': '" + key + "'}"),
            std::string::npos)
      << domain::form::ToText(*committee);
}

TEST(CommitteeRecord, MembersWithTheSameKeyMergeIntoTheLast) {
  auto message = Committee();
  auto later = Member(1, 4000);
  later.network_metadata->hostname = "replacement";
  // Seed 1 appears twice, with 9999 first and 4000 last. Only the rule that the last one wins
  // gives 4000 + 6000 = 10000; keeping the first would give 15999 and adding both 19999, and
  // either would fail the sum rule.
  message.members = {Member(1, 9999), Member(2, 6000), later};
  auto committee = CommitteeRecord(message);
  ASSERT_TRUE(committee.ok()) << committee.error().message();
  ASSERT_EQ(committee->voting_rights().size(), 2u);
  EXPECT_EQ(committee->authorities().size(), 2u);
  // The hostname shows that the whole authority was replaced and not just its stake.
  const auto& merged = committee->authorities().at(Name(1));
  EXPECT_EQ(merged.hostname, "replacement");
  EXPECT_EQ(merged.stake, 4000u);
  // Rights are matched by name, since the test does not depend on the order in which they are
  // stored.
  for (const auto& [name, power] : committee->voting_rights()) {
    EXPECT_EQ(power, name == Name(1) ? 4000u : 6000u);
  }

  // The sum rule looks at the merged rights: 5000 + 5000 from one key is 5000.
  message.members = {Member(1, 5000), Member(1, 5000)};
  committee = CommitteeRecord(message);
  ASSERT_FALSE(committee.ok());
  EXPECT_EQ(committee.error().message(), "committee voting powers do not add up to 10000");
}

struct CommitteeFailure {
  std::string name;
  std::vector<pv::ValidatorCommitteeMember> members;
  std::string error;
};

// This helper and the two below take the member by value and return it, so calls can be nested to
// put several faults into one member. WithAddress and WithKeys also need network_metadata to be
// present, which Member ensures.
pv::ValidatorCommitteeMember WithAuthorityKey(pv::ValidatorCommitteeMember member,
                                              std::vector<std::uint8_t> key) {
  member.authority_key = std::move(key);
  return member;
}
pv::ValidatorCommitteeMember WithAddress(pv::ValidatorCommitteeMember member, std::string address) {
  member.network_metadata->consensus_address = std::move(address);
  return member;
}
pv::ValidatorCommitteeMember WithKeys(pv::ValidatorCommitteeMember member,
                                      std::vector<std::uint8_t> protocol_key,
                                      std::vector<std::uint8_t> network_key) {
  member.network_metadata->protocol_key = std::move(protocol_key);
  member.network_metadata->network_key = std::move(network_key);
  return member;
}

// The cases with two faults pin the order of checks inside a member: authority key, address,
// protocol key, network key. The voting rules come after the members: there must be rights, they
// must not all be zero, and they must add up to 10000. Reordering the checks changes which message
// a caller sees.
TEST(CommitteeRecord, FirstBadFieldOfTheFirstBadMemberNamesTheError) {
  const std::string bad_key = "Invalid authority key: " + kInvalidValue;
  std::vector<std::uint8_t> off_curve = BlsKey(1);
  // The length and the flag bits at the front stay valid, so only decoding the point can reject
  // this key.
  off_curve[95] ^= 1;
  std::vector<std::uint8_t> infinity(96, 0);
  // In the compressed form, 0xc0 followed by zeros encodes the point at infinity. It is a
  // well-formed encoding, yet it must be refused as an authority key.
  infinity[0] = 0xc0;
  const auto good32 = Filled(32, 1);
  const CommitteeFailure cases[] = {
      {"95-byte key, bad address too",
       {WithAddress(WithAuthorityKey(Member(1, 10000), Filled(95, 0xab)), "nonsense")},
       bad_key},
      {"97-byte key", {WithAuthorityKey(Member(1, 10000), Filled(97, 0xab))}, bad_key},
      {"key off the curve", {WithAuthorityKey(Member(1, 10000), off_curve)}, bad_key},
      {"key at infinity", {WithAuthorityKey(Member(1, 10000), infinity)}, bad_key},
      {"signature-sized key", {WithAuthorityKey(Member(1, 10000), BlsSign(1, "m"))}, bad_key},
      {"value missing",
       {WithAddress(Member(1, 10000), "/ip4/127.0.0.1/tcp")},
       "Invalid multiaddr: InvalidProtocolString"},
      {"no leading slash",
       {WithAddress(Member(1, 10000), "ip4/127.0.0.1")},
       "Invalid multiaddr: InvalidMultiaddr"},
      {"unknown protocol",
       {WithAddress(Member(1, 10000), "/carrier-pigeon/1")},
       "Invalid multiaddr: UnknownProtocolString(\"carrier-pigeon\")"},
      {"bad IPv4",
       {WithAddress(Member(1, 10000), "/ip4/300.0.0.1")},
       "Invalid multiaddr: ParsingError(\"invalid IPv4 address\")"},
      {"address before keys",
       {WithKeys(WithAddress(Member(1, 10000), "x"), {}, {})},
       "Invalid multiaddr: InvalidMultiaddr"},
      {"short protocol key",
       {WithKeys(Member(1, 10000), Filled(31, 1), good32)},
       "Invalid protocol key: " + kInvalidValue},
      {"protocol key before network key",
       {WithKeys(Member(1, 10000), {}, {})},
       "Invalid protocol key: " + kInvalidValue},
      {"long network key",
       {WithKeys(Member(1, 10000), good32, Filled(33, 1))},
       "Invalid network key: " + kInvalidValue},
      {"second member",
       {Member(1, 5000), WithKeys(Member(2, 5000), good32, {})},
       "Invalid network key: " + kInvalidValue},
      {"no members", {}, "committee has no voting rights"},
      {"all zero", {Member(1, 0), Member(2, 0)}, "every voting power in the committee is zero"},
      {"sum short",
       {Member(1, 5000), Member(2, 4999)},
       "committee voting powers do not add up to 10000"},
      // 2^64 - 1 + 10001 wraps to exactly 10000 in 64 bits; the sum is taken without wrapping.
      {"sum wraps",
       {Member(1, std::numeric_limits<std::uint64_t>::max()), Member(2, 10001)},
       "committee voting powers do not add up to 10000"},
      // A bad member is reported before the voting rules are looked at.
      {"member before rules",
       {WithAddress(Member(1, 0), "x")},
       "Invalid multiaddr: InvalidMultiaddr"},
  };
  for (const auto& c : cases) {
    auto message = Committee();
    message.members = c.members;
    auto committee = CommitteeRecord(message);
    // The assertion ends the test at the first case that converts, because there would be no error
    // to read on the next line.
    ASSERT_FALSE(committee.ok()) << c.name;
    EXPECT_EQ(committee.error().message(), c.error) << c.name;
  }
}

TEST(CommitteeRecord, EmptyAddressIsTheEmptyMultiaddr) {
  auto message = Committee();
  message.members = {WithAddress(Member(1, 10000), "")};
  auto committee = CommitteeRecord(message);
  ASSERT_TRUE(committee.ok()) << committee.error().message();
  // An empty string is a valid address with no parts, unlike "x" above, which fails for lack of a
  // leading slash. Present but empty also differs from a missing address, which the value type
  // already refuses.
  EXPECT_TRUE(committee->authorities().at(Name(1)).address.is_empty());
}

TEST(CommitteeRecord, MemberErrorsAreConversionErrors) {
  auto message = Committee();
  message.members = {WithAuthorityKey(Member(1, 10000), Filled(95, 0))};
  auto committee = CommitteeRecord(message);
  ASSERT_FALSE(committee.ok());
  // A fault in a member can be read as a kind and a text, apart from the joined message. The text
  // leaves out the "Invalid authority key: " prefix that message() puts before it.
  const auto* member = committee.error().member_error();
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->kind(), utils::ConversionError::Kind::kInvalidAuthorityKey);
  EXPECT_EQ(member->text(), kInvalidValue);

  // The member itself is good, but its weight of 1 breaks the sum rule. Such an error belongs to
  // the whole committee, so member_error() gives null, and callers must test for that.
  message.members = {Member(1, 1)};
  committee = CommitteeRecord(message);
  ASSERT_FALSE(committee.ok());
  EXPECT_EQ(committee.error().member_error(), nullptr);
}

TEST(CheckpointSummaryRecord, EndOfEpochFailureReachesTheSummaryAsItsText) {
  struct Case {
    pv::ValidatorCommitteeMember member;
    std::string text;
  };
  const Case cases[] = {
      {WithAuthorityKey(Member(1, 10000), Filled(95, 1)),
       "Invalid authority key: Invalid value was given to the function"},
      {WithAddress(Member(1, 10000), "/tcp"), "Invalid multiaddr: InvalidProtocolString"},
      {Member(1, 10), "committee voting powers do not add up to 10000"},
  };
  for (const auto& c : cases) {
    auto message = Summary();
    // Both optionals on this path are set by Summary(). The next-epoch committee is cut down to
    // the single faulty member.
    message.end_of_epoch_data->next_epoch_validator_committee->members = {c.member};
    auto summary = SummaryRecord(message);
    ASSERT_FALSE(summary.ok()) << c.text;
    EXPECT_EQ(summary.error().message(), c.text);
    // The error equals one built from the text alone, so at this level the committee's message is
    // passed on unwrapped, with no field name added.
    EXPECT_EQ(summary.error(), utils::SdkTypeConversionError(c.text));
  }
}

TEST(QuorumSignatureRecord, ValidSignatureAndItsSigners) {
  auto value = ValidatorAggregatedSignature::try_from(Signature());
  ASSERT_TRUE(value.ok());
  auto info = utils::try_from(std::move(*value));
  ASSERT_TRUE(info.ok()) << info.error().message();

  domain::AuthorityQuorumSignInfo expected;
  expected.epoch = 7;
  expected.signature = *domain::BlsSignature::from_bytes(BlsSign(1, "checkpoint 4000"));
  // The message's bitmap lists 3, 1, 3, and the repeat collapses, so the expected set is 1 and 3.
  expected.signers_map.add(1);
  expected.signers_map.add(3);
  EXPECT_EQ(*info, expected);
  EXPECT_EQ(domain::form::ToText(*info), domain::form::ToText(expected));
  // A search with rfind from position 0 succeeds only at the very start, so this tests a prefix.
  // How the signers are written is covered by the comparison above.
  EXPECT_EQ(
      domain::form::ToText(*info).rfind(
          "{'epoch': 7, 'signature': '" + Base64Encode(BlsSign(1, "checkpoint 4000")) + "'", 0),
      0u);
}

TEST(QuorumSignatureRecord, EmptyBitmapGivesNoSigners) {
  auto message = Signature();
  message.bitmap.clear();
  auto value = ValidatorAggregatedSignature::try_from(message);
  ASSERT_TRUE(value.ok());
  auto info = utils::try_from(std::move(*value));
  ASSERT_TRUE(info.ok()) << info.error().message();
  // No signers is accepted here, as the conversion has no rule on how many must have signed.
  EXPECT_TRUE(info->signers_map.isEmpty());
}

TEST(QuorumSignatureRecord, BytesThatAreNoSignaturePointFail) {
  std::vector<std::uint8_t> flipped = BlsSign(2, "m");
  // Not every x coordinate has a point on the curve, but some changed ones do. The fixed seed and
  // message make the outcome the same on each run; other values would need a fresh look at whether
  // the flipped bytes still fail.
  flipped[47] ^= 1;
  std::vector<std::uint8_t> infinity(48, 0);
  infinity[0] = 0xc0;
  for (const auto& bytes : {Filled(48, 0xff), Filled(48, 0), infinity, flipped}) {
    auto message = Signature();
    message.signature = bytes;
    auto value = ValidatorAggregatedSignature::try_from(message);
    // The value type only checks for 48 bytes, so all four inputs get past it and the failure has
    // to come from the domain step.
    ASSERT_TRUE(value.ok());
    auto info = utils::try_from(std::move(*value));
    ASSERT_FALSE(info.ok()) << Base64Encode(bytes);
    EXPECT_EQ(info.error(), utils::SdkTypeConversionError(kInvalidValue));
  }
}

}  // namespace
}  // namespace veln::rpc
