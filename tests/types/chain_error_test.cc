// VelnError: the Python forms and debug texts of each shape of kind, with the edge cases users
// meet: empty texts, lists and maps, optional versions and signers, nested errors, the object
// references, peer identifiers and digests that print wrapped in their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/types/chain_samples.h"
#include "types/debug/write.h"
#include "types/error/veln_error.h"
#include "types/form/write.h"

namespace veln::types {
namespace {

namespace e = chain_error;
using testing::AuthorityKey;
using testing::AuthorityKeyBase64;
using testing::Base58Of;
using testing::Filled32;
using testing::HexOf;
using testing::Id;
using testing::Ref;

// One row of the table: an error with the two texts expected of it. The name only labels a failed
// check, so that the row can be found.
struct ErrorCase {
  const char* name;
  VelnError error;
  std::string python;
  std::string debug;
};

// Renders each row through both back ends and compares whole texts, so quotes, spaces and brackets
// count. A unit kind is its bare name, quoted in the Python form. A kind with a payload becomes a
// dict of one entry there and a call or a braced struct in the debug text: EpochEnded{7} gives
// {'EpochEnded': 7} and EpochEnded(7).
TEST(VelnError, PythonFormsAndDebugTexts) {
  // The same identifier text serves both forms: quoted in the Python form, bare in the debug text.
  const std::string id = "0x" + HexOf(0x11);
  // Two different digests, so that the lock conflict row fails if the digest inside the object
  // reference and the pending transaction's digest change places.
  const std::string d4 = Base58Of(0x04);
  const std::string d5 = Base58Of(0x05);
  // An authority key has two spellings: this Base64 text, quoted, in the Python form, and k# with
  // hexadecimal digits in the debug text.
  const std::string key = AuthorityKeyBase64();
  const std::string k = "k#" + std::string(testing::kAuthorityKeyHex);
  // The rows pin where the two forms part. A missing version is None in both, but a present one is
  // 3 in the Python form and Some(Version(3)) in the debug text. Object digests print as o# and
  // the digest, while transaction and contents digests are wrapped in their type names. A payload
  // of two unnamed values is a tuple, and a single one stands without parentheses in the Python
  // form. Nested errors follow the same rules inside the (key, error) pairs of their list.
  const std::vector<ErrorCase> cases = {
      {"unit", e::InvalidPrivateKey{}, "'InvalidPrivateKey'", "InvalidPrivateKey"},
      {"integer value", e::EpochEnded{7}, "{'EpochEnded': 7}", "EpochEnded(7)"},
      {"text value", e::Storage{"disk"}, "{'Storage': 'disk'}", "Storage(\"disk\")"},
      {"two texts", e::RpcError{"a", "b"}, "{'RpcError': ('a', 'b')}", "RpcError(\"a\", \"b\")"},
      {"empty text field", e::GenericAuthorityError{""}, "{'GenericAuthorityError': {'error': ''}}",
       "GenericAuthorityError { error: \"\" }"},
      {"two fields", e::ValidatorConsensusLagging{4, 3},
       "{'ValidatorConsensusLagging': {'round': 4, 'last_committed_round': 3}}",
       "ValidatorConsensusLagging { round: 4, last_committed_round: 3 }"},
      {"list of texts", e::SignerSignatureAbsent{"x", {"y", "z"}},
       "{'SignerSignatureAbsent': {'expected': 'x', 'actual': ['y', 'z']}}",
       "SignerSignatureAbsent { expected: \"x\", actual: [\"y\", \"z\"] }"},
      {"object not found without a version", e::ObjectNotFound{Id(0x11), std::nullopt},
       "{'ObjectNotFound': {'object_id': '" + id + "', 'version': None}}",
       "ObjectNotFound { object_id: " + id + ", version: None }"},
      {"object not found with a version", e::ObjectNotFound{Id(0x11), Version{3}},
       "{'ObjectNotFound': {'object_id': '" + id + "', 'version': 3}}",
       "ObjectNotFound { object_id: " + id + ", version: Some(Version(3)) }"},
      {"lock conflict", e::ObjectLockConflict{Ref(0x11, 5, 0x04), Filled32<TransactionDigest>(5)},
       "{'ObjectLockConflict': {'obj_ref': ('" + id + "', 5, '" + d4 +
           "'), 'pending_transaction': '" + d5 + "'}}",
       "ObjectLockConflict { obj_ref: (" + id + ", Version(5), o#" + d4 +
           "), pending_transaction: TransactionDigest(" + d5 + ") }"},
      {"version unavailable",
       e::ObjectVersionUnavailableForConsumption{Ref(0x11, 5, 0x04), Version{6}},
       "{'ObjectVersionUnavailableForConsumption': {'provided_obj_ref': ('" + id + "', 5, '" + d4 +
           "'), 'current_version': 6}}",
       "ObjectVersionUnavailableForConsumption { provided_obj_ref: (" + id + ", Version(5), o#" +
           d4 + "), current_version: Version(6) }"},
      {"list of references", e::ObjectLockAlreadyInitialized{{Ref(0x11, 5, 0x04)}},
       "{'ObjectLockAlreadyInitialized': {'refs': [('" + id + "', 5, '" + d4 + "')]}}",
       "ObjectLockAlreadyInitialized { refs: [(" + id + ", Version(5), o#" + d4 + ")] }"},
      {"object digest", e::InvalidObjectDigest{Id(0x11), Filled32<ObjectDigest>(4)},
       "{'InvalidObjectDigest': {'object_id': '" + id + "', 'expected_digest': '" + d4 + "'}}",
       "InvalidObjectDigest { object_id: " + id + ", expected_digest: o#" + d4 + " }"},
      {"peer identifier", e::PeerNotFound{Filled32<PeerId>(0x07)},
       "{'PeerNotFound': '" + HexOf(0x07) + "'}", "PeerNotFound(PeerId(" + HexOf(0x07) + "))"},
      {"contents digest", e::CheckpointContentsNotFound{Filled32<CheckpointContentsDigest>(4)},
       "{'CheckpointContentsNotFound': '" + d4 + "'}",
       "CheckpointContentsNotFound(CheckpointContentsDigest(" + d4 + "))"},
      {"transaction digests", e::TransactionsNotFound{{Filled32<TransactionDigest>(4)}},
       "{'TransactionsNotFound': {'digests': ['" + d4 + "']}}",
       "TransactionsNotFound { digests: [TransactionDigest(" + d4 + ")] }"},
      {"authority key and bool", e::StakeAggregatorRepeatedSigner{AuthorityKey(), true},
       "{'StakeAggregatorRepeatedSigner': {'signer': '" + key + "', 'conflicting_sig': True}}",
       "StakeAggregatorRepeatedSigner { signer: " + k + ", conflicting_sig: true }"},
      {"no incorrect authorities", e::TooManyIncorrectAuthorities{{}, "retry"},
       "{'TooManyIncorrectAuthorities': {'errors': [], 'action': 'retry'}}",
       "TooManyIncorrectAuthorities { errors: [], action: \"retry\" }"},
      {"nested errors",
       e::TooManyIncorrectAuthorities{
           {{AuthorityKey(), e::InvalidAddress{}}, {AuthorityKey(), e::EpochEnded{2}}}, "stop"},
       "{'TooManyIncorrectAuthorities': {'errors': [('" + key + "', 'InvalidAddress'), ('" + key +
           "', {'EpochEnded': 2})], 'action': 'stop'}}",
       "TooManyIncorrectAuthorities { errors: [(" + k + ", InvalidAddress), (" + k +
           ", EpochEnded(2))], action: \"stop\" }"},
      {"empty effects map", e::QuorumFailedToGetEffectsQuorumWhenProcessingTransaction{},
       "{'QuorumFailedToGetEffectsQuorumWhenProcessingTransaction': {'effects_map': {}}}",
       "QuorumFailedToGetEffectsQuorumWhenProcessingTransaction { effects_map: {} }"},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
  // failing row.
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(form::ToText(c.error), c.python) << c.name;
    EXPECT_EQ(debug::ToString(c.error), c.debug) << c.name;
  }
}

// Checks that the map prints by digest and not by insertion: 0x09 goes in first and 0x02 second,
// yet both texts must show 0x02 first. A container that kept insertion order or hashed its keys
// could not promise this.
TEST(VelnError, EffectsMapInDigestOrder) {
  e::QuorumFailedToGetEffectsQuorumWhenProcessingTransaction kind;
  kind.value[Filled32<TransactionEffectsDigest>(0x09)] = {{AuthorityKey()}, 7};
  // The empty key list shows that a pair keeps its place for the list, as ([], 3), instead of
  // dropping it.
  kind.value[Filled32<TransactionEffectsDigest>(0x02)] = {{}, 3};
  const std::string key = AuthorityKeyBase64();
  const std::string k = "k#" + std::string(testing::kAuthorityKeyHex);
  // In the Python form the digests are quoted dict keys, and each value is a tuple of a key list
  // and a number.
  EXPECT_EQ(form::ToText(VelnError(kind)),
            "{'QuorumFailedToGetEffectsQuorumWhenProcessingTransaction': {'effects_map': {'" +
                Base58Of(0x02) + "': ([], 3), '" + Base58Of(0x09) + "': (['" + key + "'], 7)}}}");
  // The debug text keeps the same order but wraps each digest in its type name and leaves the
  // authority key unquoted.
  EXPECT_EQ(debug::ToString(VelnError(kind)),
            "QuorumFailedToGetEffectsQuorumWhenProcessingTransaction { effects_map: "
            "{TransactionEffectsDigest(" +
                Base58Of(0x02) + "): ([], 3), TransactionEffectsDigest(" + Base58Of(0x09) +
                "): ([" + k + "], 7)} }");
}

// Embeds a whole committee in an error, first with both optional fields absent and then with both
// present. The debug text of the committee comes from the printer under test, so these comparisons
// prove only that it is embedded unchanged; the last check of the test pins how that text begins.
// The Python text comes from a test helper instead.
TEST(VelnError, UnknownSignerCarriesTheCommittee) {
  const Committee committee = testing::OneMemberCommittee(3);
  const std::string committee_debug = debug::ToString(committee);
  const std::string committee_python = testing::OneMemberCommitteeText(3);

  // Absent optional fields are still printed, as None in both forms, and are not left out.
  const VelnError anonymous = e::UnknownSigner{std::nullopt, std::nullopt, committee};
  EXPECT_EQ(form::ToText(anonymous),
            "{'UnknownSigner': {'signer': None, 'index': None, "
            "'committee': " +
                committee_python + "}}");
  EXPECT_EQ(debug::ToString(anonymous),
            "UnknownSigner { signer: None, index: None, committee: " + committee_debug + " }");

  // Present values stand bare in the Python form, as 'v1' and 2, and inside Some(...) in the debug
  // text.
  const VelnError named = e::UnknownSigner{"v1", 2, committee};
  EXPECT_EQ(form::ToText(named),
            "{'UnknownSigner': {'signer': 'v1', 'index': 2, "
            "'committee': " +
                committee_python + "}}");
  EXPECT_EQ(debug::ToString(named),
            "UnknownSigner { signer: Some(\"v1\"), index: Some(2), "
            "committee: " +
                committee_debug + " }");
  // With start position 0, rfind can match only at the beginning, so it returns 0 exactly when the
  // text starts with this prefix and npos otherwise. The 3 is the epoch given to the helper above.
  EXPECT_EQ(committee_debug.rfind("Committee { epoch: 3, voting_rights: [(k#", 0), 0u);
}

}  // namespace
}  // namespace veln::types
