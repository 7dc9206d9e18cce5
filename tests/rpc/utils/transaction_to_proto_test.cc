// The Transaction message of every transaction kind, read back by libprotobuf and compared with
// what the domain record holds. The sample records are those of the domain tests; their digests
// come from the independent Python encoder (transaction_vectors.inc).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding/base58.h"
#include "common/encoding/hex.h"
#include "rpc/utils/into_messages/merge.h"
#include "rpc/utils/into_messages/transaction_kind_to_proto.h"
#include "tests/rpc/utils/through_libprotobuf.h"
#include "tests/types/sample_transactions.h"
#include "tests/types/transaction_vectors.inc"
#include "veln_rpc.pb.h"

namespace veln::rpc::utils {
namespace {

using testing::BytesLiteral;
using testing::ExpectWireEquals;
using testing::HexOf32;
using testing::Quoted;
using types::testing::Address;
using types::testing::Id;
using types::testing::Ref;
using types::testing::SampleKind;
using types::testing::SampleManifest;
using types::testing::SampleTransaction;
using types::testing::Tensor;

// Digests go out as Base58 text, unlike addresses and IDs, which are hex. The domain's own Digest
// type makes the text, so the Base58 encoder itself is not tested.
std::string Base58Of32(std::uint8_t byte) {
  types::Bytes32 bytes;
  bytes.fill(byte);
  return types::Digest(bytes).to_base58();
}

// The two forms must not be mixed up: address fields and an object's own ID take the bare 64
// digits, while model_id and target_id take the same digits after "0x".
std::string AddressText(std::uint8_t byte) { return Quoted(HexOf32(byte)); }
std::string IdText(std::uint8_t byte) { return Quoted("0x" + HexOf32(byte)); }

// The body of an ObjectReference: the ID without "0x".
std::string RefText(std::uint8_t id, std::uint64_t version, std::uint8_t digest) {
  // The caller writes the field name in front. Text format needs no colon before a message in
  // braces, so one body serves coin, objects, gas_payment and the like.
  return "{ object_id: " + AddressText(id) + " version: " + std::to_string(version) +
         " digest: " + Quoted(Base58Of32(digest)) + " }";
}

// SampleManifest(): https://example.com/model.bin, checksum 0xAB.., size 1234.
std::string ManifestText() {
  return "{ v1 { url: \"https://example.com/model.bin\" metadata { v1 { checksum: " +
         BytesLiteral(0xAB, 32) + " size: 1234 } } } }";
}

// One object of the sample genesis kind; `digest` is the domain's own object digest.
std::string ObjectText(std::uint8_t id, int version, const std::string& digest,
                       const std::string& owner, const std::string& type,
                       const std::string& contents, std::uint8_t previous) {
  // The owner text is the inside of the message and gets its braces here, but contents must arrive
  // already quoted, because it may hold escapes for the text-format parser.
  return "objects { object_id: " + AddressText(id) + " version: " + std::to_string(version) +
         " digest: " + Quoted(digest) + " owner { " + owner + " } object_type: " + Quoted(type) +
         " contents: " + contents + " previous_transaction: " + Quoted(Base58Of32(previous)) + " }";
}

// The object digests are read from the sample itself, so the text proves only that they are
// carried over. The objects show three owner forms: kind 1 with an address, kind 2 with a version,
// kind 3 with neither.
std::string GenesisText() {
  const types::TransactionKind genesis = SampleKind(0);
  const auto& objects = std::get<types::kind::Genesis>(genesis.value).value.objects;
  const auto digest = [&](std::size_t i) { return objects[i]->digest().to_base58(); };
  // The contents are raw strings so that the backslashes reach the text-format parser, which makes
  // the bytes. In an ordinary literal the C++ compiler would turn \x00 into a real zero byte, and
  // the conversion to std::string would stop there.
  return "genesis_transaction { " +
         ObjectText(0x0A, 3, digest(0), "kind: 1 address: " + AddressText(0x0B), "Coin",
                    R"("\xe8\x03\x00\x00\x00\x00\x00\x00")", 0x0C) +
         ObjectText(0x0D, 4, digest(1), "kind: 2 version: 2", "StakedVeln", R"("")", 0x0E) +
         ObjectText(0x0F, 5, digest(2), "kind: 3", "Target", R"("xy")", 0x10) + " }";
}

// The expected oneof member for the sample kind of each tag (tests/types/sample_transactions.cc).
std::string ExpectedKindText(std::size_t tag) {
  // Each case follows the sample record of its tag, so a changed sample needs its text changed
  // too. Fields of equal length get different filler bytes, which makes swapped fields fail: in
  // add_validator the network key is 32 times 2 and the worker key 32 times 3.
  switch (tag) {
    case 0:
      return GenesisText();
    case 1:  // sub_dag_index 3 and both digests are not sent
      return "consensus_commit_prologue { epoch: 1 round: 2 commit_timestamp { nanos: 4000000 } }";
    case 2:
      return "change_epoch { epoch: 5 epoch_start_timestamp { nanos: 6000000 } "
             "protocol_version: 7 fees: 8 epoch_randomness: \"\\x01\\x02\\x03\" }";
    case 3:
      return "add_validator { pubkey_bytes: " + BytesLiteral(1, 96) +
             " network_pubkey_bytes: " + BytesLiteral(2, 32) +
             " worker_pubkey_bytes: " + BytesLiteral(3, 32) +
             " net_address: \"/ip4/1.2.3.4/tcp/80\" p2p_address: \"p2p\""
             " primary_address: \"primary\" proxy_address: \"proxy\""
             " proof_of_possession: " +
             BytesLiteral(4, 48) + " }";
    case 4:
      return "remove_validator { pubkey_bytes: " + BytesLiteral(9, 48) + " }";
    case 5:
      return "report_validator { reportee: " + AddressText(0x31) + " }";
    case 6:
      return "undo_report_validator { reportee: " + AddressText(0x32) + " }";
    case 7:
      // The proxy address is set to an empty string and so is still listed as present. An update
      // with nothing set lists no field at all, as the last case of KindEdgeCases shows.
      return "update_validator_metadata { next_epoch_network_address: \"net\""
             " next_epoch_proxy_address: \"\" next_epoch_proof_of_possession: " +
             BytesLiteral(5, 48) + " }";
    case 8:
      return "set_commission_rate { new_rate: 250 }";
    case 9:
      return "transfer_coin { coin " + RefText(0x11, 5, 0x22) +
             " amount: 500000000 recipient: " + AddressText(0x33) + " }";
    case 10:
      return "pay_coins { coins " + RefText(0x41, 1, 0x42) + " coins " + RefText(0x43, 2, 0x44) +
             " amounts: [1, 2] recipients: [" + AddressText(0x45) + ", " + AddressText(0x46) +
             "] }";
    case 11:
      return "transfer_objects { objects " + RefText(0x47, 3, 0x48) +
             " recipient: " + AddressText(0x49) + " }";
    case 12:  // no amount: the whole coin
      return "add_stake { address: " + AddressText(0x4A) + " coin_ref " + RefText(0x4B, 4, 0x4C) +
             " }";
    case 13:
      return "withdraw_stake { staked_veln " + RefText(0x4D, 5, 0x4E) + " }";
    case 14:
      return "commit_model { manifest " + ManifestText() +
             " weights_commitment: " + BytesLiteral(0x51, 32) + " architecture_version: 1" +
             " embedding_commitment: " + BytesLiteral(0x52, 32) +
             " decryption_key_commitment: " + BytesLiteral(0x53, 32) +
             " stake_amount: 1000000000000 commission_rate: 500 }";
    case 15:
      return "reveal_model { model_id: " + IdText(0x77) +
             " decryption_key: " + BytesLiteral(0x88, 32) + " embedding: [1, 0.5] }";
    case 16:
      return "commit_model_update { model_id: " + IdText(0x54) + " manifest " + ManifestText() +
             " weights_commitment: " + BytesLiteral(0x55, 32) +
             " embedding_commitment: " + BytesLiteral(0x56, 32) +
             " decryption_key_commitment: " + BytesLiteral(0x57, 32) + " }";
    case 17:
      return "reveal_model_update { model_id: " + IdText(0x58) +
             " decryption_key: " + BytesLiteral(0x59, 32) + " embedding: [0.25] }";
    case 18:  // an amount of 0 is present; the ID has "0x", the reference's ID has not
      return "add_stake_to_model { model_id: " + IdText(0x5A) + " coin_ref " +
             RefText(0x5B, 6, 0x5C) + " amount: 0 }";
    case 19:
      return "set_model_commission_rate { model_id: " + IdText(0x5D) + " new_rate: 300 }";
    case 20:
      return "deactivate_model { model_id: " + IdText(0x5E) + " }";
    case 21:
      return "report_model { model_id: " + IdText(0x5F) + " }";
    case 22:
      return "undo_report_model { model_id: " + IdText(0x60) + " }";
    case 23:
      return "submit_data { target_id: " + IdText(0x61) + " data_manifest { manifest " +
             ManifestText() + " } model_id: " + IdText(0x62) +
             " embedding: [1, 2, 3] distance_score: 0.5 bond_coin " + RefText(0x63, 7, 0x64) +
             " loss_score: [0.125, 0.25] }";
    case 24:
      return "claim_rewards { target_id: " + IdText(0x65) + " }";
    case 25:
      return "report_submission { target_id: " + IdText(0x66) + " }";  // no challenger
    // Every tag above 26 lands here. A kind added after this one would be compared with the
    // undo_report_submission text, so it needs a case of its own.
    default:
      return "undo_report_submission { target_id: " + IdText(0x67) + " }";
  }
}

std::string OracleDigestText(std::size_t tag) {
  for (const auto& vector : kKindVectors) {
    if (vector.tag == static_cast<int>(tag)) {
      return Base58Encode(HexDecode(vector.digest).value());
    }
  }
  // ADD_FAILURE marks the test as failed and lets the function go on to return a string; the fatal
  // ASSERT macros need a function that returns void.
  ADD_FAILURE() << "no digest vector for tag " << tag;
  return "";
}

// Sender and gas payment are expected to be the same for each sample. The digest ties the message
// to the independent encoder: a record encoded differently fails even if its fields are converted
// correctly.
TEST(TransactionToProto, EveryKind) {
  for (std::size_t tag = 0; tag < types::TransactionKind::kKindCount; ++tag) {
    SCOPED_TRACE("kind tag " + std::to_string(tag));
    const auto message = ToTransactionMessage(SampleTransaction(tag));
    // A failed conversion ends the whole loop, but a failed ASSERT inside ExpectWireEquals returns
    // from that helper alone, and the next tag still runs.
    ASSERT_TRUE(message.ok()) << message.error().message();
    ExpectWireEquals<::veln::rpc::Transaction>(
        *message, "digest: " + Quoted(OracleDigestText(tag)) + " kind { " + ExpectedKindText(tag) +
                      " } sender: " + AddressText(0x44) + " gas_payment " + RefText(0x55, 7, 0x66));
  }
}

// Covers the values where absent and zero part ways. A transfer amount of nullopt is left out, but
// an amount of 0 is sent. For PayCoins the difference is lost, because a repeated field has no
// presence: nullopt and an empty list give the same message. Timestamps are split: 1234 ms become
// 1 s and 234 * 1000000 = 234000000 ns, while 999 ms give nanos alone.
TEST(TransactionToProto, KindEdgeCases) {
  namespace kind = types::kind;
  const struct {
    const char* what;
    types::TransactionKind kind;
    std::string expected;
  } cases[] = {
      {"transfer without amount", kind::TransferCoin{Ref(1, 2, 3), std::nullopt, Address(4)},
       "transfer_coin { coin " + RefText(1, 2, 3) + " recipient: " + AddressText(4) + " }"},
      {"transfer of 0", kind::TransferCoin{Ref(1, 2, 3), 0, Address(4)},
       "transfer_coin { coin " + RefText(1, 2, 3) + " amount: 0 recipient: " + AddressText(4) +
           " }"},
      {"pay without amounts", kind::PayCoins{{Ref(1, 2, 3)}, std::nullopt, {Address(4)}},
       "pay_coins { coins " + RefText(1, 2, 3) + " recipients: " + AddressText(4) + " }"},
      {"pay with no amounts",
       kind::PayCoins{{Ref(1, 2, 3)}, std::vector<std::uint64_t>{}, {Address(4)}},
       "pay_coins { coins " + RefText(1, 2, 3) + " recipients: " + AddressText(4) + " }"},
      {"commit at 1234 ms",
       kind::ConsensusCommitPrologueV1{{.epoch = 0, .round = 0, .commit_timestamp_ms = 1234}},
       "consensus_commit_prologue { epoch: 0 round: 0 "
       "commit_timestamp { seconds: 1 nanos: 234000000 } }"},
      {"commit at 999 ms",
       kind::ConsensusCommitPrologueV1{{.epoch = 9, .round = 8, .commit_timestamp_ms = 999}},
       "consensus_commit_prologue { epoch: 9 round: 8 commit_timestamp { nanos: 999000000 } }"},
      {"empty randomness", kind::ChangeEpoch{{.epoch_start_timestamp_ms = 5000}},
       "change_epoch { epoch: 0 epoch_start_timestamp { seconds: 5 } protocol_version: 0 "
       "fees: 0 epoch_randomness: \"\" }"},
      {"empty validator update", kind::UpdateValidatorMetadata{}, "update_validator_metadata { }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto message = ToTransactionKindMessage(c.kind);
    ASSERT_TRUE(message.ok());
    ExpectWireEquals<::veln::rpc::TransactionKind>(*message, c.expected);
  }
}

// UINT64_MAX is 18446744073709551615 ms: dividing by 1000 gives 18446744073709551 s, and the
// remaining 615 ms make 615000000 ns. Turning the full count into nanoseconds first would overflow
// 64 bits, so the split has to come before the multiplication.
TEST(TransactionToProto, LargestTimestamp) {
  using namespace types::kind;
  const auto message = ToTransactionKindMessage(
      types::kind::ConsensusCommitPrologueV1{{.commit_timestamp_ms = UINT64_MAX}});
  ASSERT_TRUE(message.ok());
  const auto& prologue = std::get<proto::veln::ConsensusCommitPrologue>(message->kind);
  EXPECT_EQ(prologue.commit_timestamp->seconds, 18446744073709551LL);
  EXPECT_EQ(prologue.commit_timestamp->nanos, 615000000);
}

types::TransactionData SubmissionWithDistance(types::VelnTensor distance) {
  types::SubmitDataArgs args{.target_id = Id(1),
                             .data_manifest = {SampleManifest()},
                             .model_id = Id(2),
                             .embedding = Tensor({1.0f}),
                             .distance_score = std::move(distance),
                             .loss_score = Tensor({2.0f}),
                             .bond_coin = Ref(3, 4, 5)};
  return types::TransactionData::create(types::kind::SubmitData{std::move(args)}, Address(6),
                                        {Ref(7, 8, 9)});
}

// The shape decides, not the number of values: {} and {1, 1} hold one value each and are still
// refused, along with {2} and the empty {0}. The last check passes the same submission with a
// tensor from VelnTensor::scalar(), so the failures come from the distance alone.
TEST(TransactionToProto, DistanceScoreMustBeOneValue) {
  const std::vector<std::uint64_t> bad_shapes[] = {{2}, {}, {1, 1}, {0}};
  for (const auto& shape : bad_shapes) {
    // Starting from 1 gives the shape {} one value, and {0} gets none, so create() receives as
    // many values as the shape calls for.
    std::uint64_t count = 1;
    for (const auto dimension : shape) count *= dimension;
    const auto data = SubmissionWithDistance(
        types::VelnTensor::create(std::vector<float>(count, 0.5f), shape).value());
    const auto message = ToTransactionMessage(data);
    ASSERT_FALSE(message.ok()) << "shape of rank " << shape.size();
    EXPECT_EQ(message.error().message(), "VelnTensor is not a scalar");
    EXPECT_FALSE(ToTransactionKindMessage(data.v1().kind).ok());
  }
  EXPECT_TRUE(ToTransactionMessage(SubmissionWithDistance(types::VelnTensor::scalar(0.5f))).ok());
}

// The tree names sender alone, so the digest keeps its old text, and kind and gas_payment stay
// empty although the source transaction has both.
TEST(TransactionMerge, WritesOnlyTheSelectedFields) {
  proto::veln::Transaction message{.digest = "kept", .sender = "replaced"};
  FieldMaskTree tree;
  // The operator[] is used for its side effect: it inserts an empty child node, and that is enough
  // to select the field.
  tree.root.children["sender"];
  ASSERT_TRUE(Merge<types::TransactionData>::merge(message, SampleTransaction(9), tree).ok());
  EXPECT_EQ(message.digest, "kept");
  EXPECT_EQ(message.sender, HexOf32(0x44));
  EXPECT_FALSE(message.kind.has_value());
  EXPECT_TRUE(message.gas_payment.empty());

  // A kind that cannot be converted is not read when the tree leaves the kind out.
  const auto bad = SubmissionWithDistance(types::VelnTensor::create({0.5f, 0.5f}, {2}).value());
  EXPECT_TRUE(Merge<types::TransactionData>::merge(message, bad, tree).ok());
  EXPECT_FALSE(
      Merge<types::TransactionData>::merge(message, bad, FieldMaskTree::new_wildcard()).ok());
}

// A merge must replace and not add: the pay_coins member of sample 10 has to give way to the
// set_commission_rate of sample 8.
TEST(TransactionMerge, ReplacesKindAndGasPayment) {
  auto message = ToTransactionMessage(SampleTransaction(10)).value();
  // Both samples have the same single gas reference, so the list is grown to three entries first.
  // Otherwise a merge that left the old list alone would pass the comparison below.
  message.gas_payment.resize(3);
  ASSERT_TRUE(Merge<types::TransactionData>::merge(message, SampleTransaction(8),
                                                   FieldMaskTree::new_wildcard())
                  .ok());
  EXPECT_EQ(message, ToTransactionMessage(SampleTransaction(8)).value());
}

}  // namespace
}  // namespace veln::rpc::utils
