// Transaction data and its 27 kinds: every kind's tag, name, BCS bytes and digest against the
// independent Python oracle (transaction_oracle.py), the worked examples byte for byte, the layout
// edge cases, deep copies, and the Python form and debug text of representative kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/types/sample_transactions.h"
#include "tests/types/transaction_vectors.inc"
#include "types/bcs/decode.h"
#include "types/bcs/encode.h"
#include "types/debug/write.h"
#include "types/form/write.h"
#include "types/transaction/decode.h"
#include "types/transaction/transaction_data.h"

namespace veln::types {
namespace {

using testing::Address;
using testing::FromHex;
using testing::Id;
using testing::Ref;
using testing::SampleKind;
using testing::SampleTransaction;
using testing::ToHex;

// Builds sample transactions, encodes them and compares the hex with fixed expectations. The table
// test runs once per oracle vector and goes both ways: sample to bytes and digest, then bytes back
// to an equal value. The tests after it spell out single layouts by hand, so a mismatch there
// points at a field and not just at a long hex string. Encoding a TransactionKind starts at the
// kind's tag; encoding a TransactionData puts one 00 byte before it and the address and gas list
// after it.
std::string EncodedHex(const auto& value) { return ToHex(bcs::Encode(value).value()); }

std::string Repeat(const std::string& byte, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += byte;
  return out;
}

TEST(TransactionKinds, TwentySevenKindsInTagOrder) {
  // A kind added without its oracle vector would leave the table test below incomplete, so both
  // counts are pinned.
  EXPECT_EQ(TransactionKind::kKindCount, 27u);
  ASSERT_EQ(std::size(kKindVectors), 27u);
}

class KindTable : public ::testing::TestWithParam<KindVector> {};

TEST_P(KindTable, TagNameBytesAndDigestMatchTheOracle) {
  const KindVector& vector = GetParam();
  const TransactionData data = SampleTransaction(vector.tag);
  // The index is also the tag in the bytes: TransferCoin has index 9 and encodes as 09 in the
  // worked example below.
  EXPECT_EQ(data.v1().kind.index(), static_cast<std::size_t>(vector.tag));
  EXPECT_EQ(data.v1().kind.name(), vector.name);
  EXPECT_EQ(EncodedHex(data), vector.bytes);
  EXPECT_EQ(ToHex(data.digest().bytes()), vector.digest);

  auto decoded = decode_transaction_data(FromHex(vector.bytes));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  // Equality and the second encoding complement each other: a field that the comparison skipped
  // would still show up as different bytes.
  EXPECT_EQ(*decoded, data);
  EXPECT_EQ(EncodedHex(*decoded), vector.bytes);
}

// The vector's name becomes the test's name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Transactions, KindTable, ::testing::ValuesIn(kKindVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransactionData, WorkedTransferCoinExample) {
  const TransactionData data = SampleTransaction(9);
  // The sizes add up to 222: 2 bytes of tags, 73 for the coin (32 id, 8 version, 1 length, 32
  // digest), 9 for the present amount, two addresses of 32, 1 for the gas count and 73 for the gas
  // reference. The amount 0065cd1d00000000 is 500000000 with its low byte first.
  const std::string expected = "00" "09" + Repeat("11", 32) + "0500000000000000" "20" +
                               Repeat("22", 32) + "01" "0065cd1d00000000" + Repeat("33", 32) +
                               Repeat("44", 32) + "01" + Repeat("55", 32) + "0700000000000000" +
                               "20" + Repeat("66", 32);
  auto bytes = bcs::Encode(data).value();
  EXPECT_EQ(bytes.size(), 222u);
  EXPECT_EQ(ToHex(bytes), expected);
}

TEST(TransactionData, WorkedRevealModelKind) {
  // Fixed-size ids have no length in front, while the 32-byte key does (0x20). The tensor ends the
  // kind: dtype 00, 8 data bytes for 1.0 and 0.5, one dimension of 2. That gives 1 + 32 + 1 + 32 +
  // 1 + 1 + 8 + 1 + 8 = 85 bytes.
  const std::string expected = "0f" + Repeat("77", 32) + "20" + Repeat("88", 32) +
                               "00" "08" "0000803f0000003f" "01" "0200000000000000";
  EXPECT_EQ(EncodedHex(SampleKind(15)), expected);
  EXPECT_EQ(expected.size() / 2, 85u);
}

TEST(TransactionData, AbsentAmountAndZeroAmountDiffer) {
  kind::TransferCoin coin{Ref(1, 1, 2), std::nullopt, Address(3)};
  const std::string absent = EncodedHex(TransactionKind(coin));
  coin.amount = 0;
  const std::string zero = EncodedHex(TransactionKind(coin));
  // The coin's own encoding serves as the prefix, so this test depends on the amount's layout and
  // not on that of a reference.
  const std::string prefix = "09" + EncodedHex(coin.coin);
  // An absent amount is a single 00, and a present zero is 01 plus eight zero bytes. Treating 0 as
  // absent would change the bytes and so the digest.
  EXPECT_EQ(absent, prefix + "00" + Repeat("03", 32));
  EXPECT_EQ(zero, prefix + "01" + Repeat("00", 8) + Repeat("03", 32));
}

TEST(TransactionData, PayCoinsAbsentAndEmptyAmountsStayDistinct) {
  for (const auto& [amounts, bytes] :
       std::vector<std::pair<std::optional<std::vector<std::uint64_t>>, std::string>>{
           {std::nullopt, "00"}, {std::vector<std::uint64_t>{}, "0100"}}) {
    const TransactionData data = TransactionData::create(
        kind::PayCoins{{}, amounts, {}}, Address(1), {});
    const std::string hex = EncodedHex(data);
    // In order: the outer 00, tag 0a, no coins, the amounts under test, no recipients, the
    // address, no gas. Present but empty amounts take two bytes, 01 for present and 00 for the
    // count.
    EXPECT_EQ(hex, "000a00" + bytes + "00" + Repeat("01", 32) + "00");
    auto decoded = decode_transaction_data(FromHex(hex));
    ASSERT_TRUE(decoded.ok());
    // Compares the whole optional, since nullopt and an empty vector are unequal; comparing just
    // the contained lists would miss the difference.
    EXPECT_EQ(decoded->v1().kind.get_if<kind::PayCoins>()->amounts, amounts);
  }
}

TEST(TransactionData, ListCountsAreUleb128) {
  // 127 is the largest count that fits one ULEB128 byte. 128 needs two: the low seven bits, 0,
  // with the continuation bit give 80, and the remaining 1 gives 01.
  for (const auto& [count, prefix] : std::vector<std::pair<std::size_t, std::string>>{
           {127, "7f"}, {128, "8001"}}) {
    kind::TransferObjects objects{std::vector<ObjectRef>(count, Ref(1, 1, 1)), Address(2)};
    // Lengths here are in hex digits: two for the tag 0b, then two per byte of the count.
    EXPECT_EQ(EncodedHex(TransactionKind(objects)).substr(0, 2 + prefix.size()), "0b" + prefix);
  }
}

TEST(TransactionData, EmptyValidatorMetadataUpdateIsEightAbsentTags) {
  EXPECT_EQ(EncodedHex(TransactionKind(kind::UpdateValidatorMetadata{})), "07" + Repeat("00", 8));
}

TEST(TransactionData, EmptyGenesis) {
  // The first 00 is the tag of Genesis and the second its empty object list. The full transaction
  // below gains one more 00 in front.
  EXPECT_EQ(EncodedHex(TransactionKind(kind::Genesis{})), "0000");
  const TransactionData data = TransactionData::create(kind::Genesis{}, Address(0x44), {});
  EXPECT_EQ(EncodedHex(data), "000000" + Repeat("44", 32) + "00");
  EXPECT_TRUE(data.gas().empty());
}

TEST(TransactionData, SubmitDataManifestFollowsTheTargetId) {
  const std::string hex = EncodedHex(SampleKind(23));
  // Takes 70 hex digits: one tag byte (0x17 is 23), the 32-byte id, and the two bytes that come
  // directly after it.
  EXPECT_EQ(hex.substr(0, 2 + 64 + 4), "17" + Repeat("61", 32) + "001d");
}

TEST(TransactionData, GasIsACopyOfThePaymentInOrder) {
  const TransactionData data =
      TransactionData::create(kind::SetCommissionRate{1}, Address(1), {Ref(1, 1, 1), Ref(2, 2, 2)});
  EXPECT_EQ(data.gas(), (std::vector<ObjectRef>{Ref(1, 1, 1), Ref(2, 2, 2)}));
}

TEST(TransactionData, DigestDependsOnTheTypeNamePrefix) {
  const TransactionData data = SampleTransaction(9);
  // The same value is hashed under two type names. Equal bytes with unequal digests show that the
  // name takes part in the hash.
  EXPECT_EQ(data.digest().bytes(), bcs::HashWithTypeName("TransactionData", data).value());
  EXPECT_NE(data.digest().bytes(), bcs::HashWithTypeName("Object", data).value());
}

TEST(TransactionKinds, CopiesAreDeepButShareGenesisObjects) {
  const TransactionKind genesis = SampleKind(0);
  const auto& objects = genesis.get_if<kind::Genesis>()->value.objects;
  // Must be read before the copy is made, because the check below expects exactly one more owner.
  const long before = objects[0].use_count();
  TransactionKind copy = genesis;
  EXPECT_EQ(copy, genesis);
  EXPECT_EQ(objects[0].use_count(), before + 1);
  // Compares the addresses of the pointed-to objects, not their contents, to prove that the copy
  // shares them.
  EXPECT_EQ(&*copy.get_if<kind::Genesis>()->value.objects[0], &*objects[0]);

  TransactionKind submit = SampleKind(23);
  TransactionKind submit_copy = submit;
  submit_copy.get_if<kind::SubmitData>()->value.embedding = VelnTensor::scalar(9.0f);
  // The original is compared with a freshly built sample, so a write that leaked through the copy
  // would be noticed.
  EXPECT_EQ(submit, SampleKind(23));
  EXPECT_NE(submit_copy, submit);
}

TEST(TransactionKinds, PythonForm) {
  EXPECT_EQ(form::ToText(SampleKind(5)),
            "{'ReportValidator': {'reportee': '" + Repeat("31", 32) + "'}}");
  EXPECT_EQ(form::ToText(SampleKind(8)), "{'SetCommissionRate': {'new_rate': 250}}");
  EXPECT_EQ(form::ToText(SampleKind(9)),
            "{'TransferCoin': {'coin': ('0x" + Repeat("11", 32) +
                "', 5, '3JF3sEqM796hk5WFqA6EtmEwJQ9quALszsfJyvXNQKy3'), 'amount': 500000000, "
                "'recipient': '" + Repeat("33", 32) + "'}}");
  EXPECT_EQ(form::ToText(SampleKind(17)),
            "{'RevealModelUpdate': {'model_id': '0x" + Repeat("58", 32) +
                "', 'decryption_key': '71nJjoSudYSAR4GApb2mtugtj8iuwf6yjKKQBpzKVehv', "
                "'embedding': {'dtype': 0, 'bytes': [0, 0, 128, 62], 'shape': [1]}}}");
}

TEST(TransactionKinds, DebugText) {
  EXPECT_EQ(debug::ToString(SampleKind(8)), "SetCommissionRate { new_rate: 250 }");
  EXPECT_EQ(debug::ToString(SampleKind(20)), "DeactivateModel { model_id: 0x" + Repeat("5e", 32) + " }");
  EXPECT_EQ(debug::ToString(SampleKind(9)),
            "TransferCoin { coin: (0x" + Repeat("11", 32) +
                ", Version(5), o#3JF3sEqM796hk5WFqA6EtmEwJQ9quALszsfJyvXNQKy3), "
                "amount: Some(500000000), recipient: " + Repeat("33", 32) + " }");
  // Unlike a tensor's data, this byte list prints in full. The lambda, called on the spot, joins
  // 48 nines with a separator before every one but the first.
  EXPECT_EQ(debug::ToString(SampleKind(4)),
            "RemoveValidator(RemoveValidatorArgs { pubkey_bytes: [" +
                [] {
                  std::string list;
                  for (int i = 0; i < 48; ++i) list += i == 0 ? "9" : ", 9";
                  return list;
                }() + "] })");
}

}  // namespace
}  // namespace veln::types
