// Multisig: the structural rules with the texts they give, reading through the generic signature,
// the byte form kept from reading and its cache under concurrent first use.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "types/bcs/encode.h"
#include "types/multisig/generic_signature.h"
#include "types/multisig/multisig.h"

namespace veln::types {
namespace {

// Given when a structural rule is broken, when the first byte is wrong or when the input is empty.
// The generic reader also gives it for bytes that MultiSig::from_bytes refuses with the other
// text.
constexpr const char kInvalidValue[] = "Invalid value was given to the function";
// Given by MultiSig::from_bytes when the first byte is right but the rest is cut short or has
// bytes left over.
constexpr const char kInvalidSignature[] = "Invalid signature was given to the function";

// The tests check structure and bytes and never verify a signature, so a repeated byte will do as
// a key. Different bytes give different keys.
PublicKey Key(std::uint8_t byte) {
  Ed25519PublicKeyBytes bytes;
  bytes.fill(byte);
  return PublicKey::ed25519(bytes);
}

CompressedSignature Sig(std::uint8_t byte) {
  Ed25519SignatureBytes bytes;
  bytes.fill(byte);
  return CompressedSignature::ed25519(bytes);
}

// One key of weight 1, threshold 1, one member signature, bitmap 1.
MultiSig Simple() {
  MultiSig multisig;
  multisig.sigs = {Sig(0xA0)};
  multisig.bitmap = 1;
  multisig.multisig_public_key.pk_map = {{Key(1), 1}};
  multisig.multisig_public_key.threshold = 1;
  return multisig;
}

// Keys are filled with 1, 2 and so on up to count, because duplicates would be refused for a
// reason of their own. The single signature and the threshold of 1 stay, so only the number of
// keys is put to the test.
MultiSig WithKeys(std::size_t count) {
  MultiSig multisig = Simple();
  multisig.multisig_public_key.pk_map.clear();
  for (std::size_t i = 0; i < count; ++i) {
    multisig.multisig_public_key.pk_map.emplace_back(Key(static_cast<std::uint8_t>(i + 1)), 1);
  }
  return multisig;
}

// Copies the bytes out of the object's own buffer, so the result outlives a temporary such as
// Simple().
std::vector<std::uint8_t> BytesOf(const MultiSig& multisig) {
  auto bytes = multisig.as_bytes();
  return {bytes.begin(), bytes.end()};
}

// The change edits a valid multisig in place, so a refused row can be blamed on that one edit.
struct RuleCase {
  const char* name;
  std::function<void(MultiSig&)> change;
  bool accepted;
};

class MultiSigRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MultiSigRules, ValidateAndReadBack) {
  MultiSig multisig = Simple();
  GetParam().change(multisig);
  // The bytes are taken before validation, since a multisig that breaks the rules must still
  // encode for the readers to refuse it.
  const std::vector<std::uint8_t> bytes = BytesOf(multisig);
  auto direct = MultiSig::from_bytes(bytes);
  auto generic = GenericSignature::from_bytes(bytes);
  // Validating the object directly must reach the same verdict as both readers do from its bytes.
  EXPECT_EQ(multisig.init_and_validate().ok(), GetParam().accepted);
  if (GetParam().accepted) {
    ASSERT_TRUE(direct.ok());
    ASSERT_TRUE(generic.ok());
    EXPECT_EQ(*direct, multisig);
    EXPECT_EQ(BytesOf(*generic->multisig()), bytes);  // the byte form read is the input
  } else {
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(direct.error().message(), kInvalidValue);
    ASSERT_FALSE(generic.ok());
    EXPECT_EQ(generic.error().message(), kInvalidValue);
  }
}

// The rows give the limits: 1 to 10 keys, no zero weight, at least one signature and no more than
// there are keys, and a threshold from 1 to the sum of the weights. A key may not repeat even with
// another weight. The bitmap may use ten bits, so 1023 passes and 1024 fails. It is not compared
// with the number of signatures: 0 passes with one signature present.
INSTANTIATE_TEST_SUITE_P(
    MultiSig, MultiSigRules,
    ::testing::Values(
        RuleCase{"simple", [](MultiSig&) {}, true},
        RuleCase{"threshold_above_weights", [](MultiSig& m) { m.multisig_public_key.threshold = 2; }, false},
        RuleCase{"threshold_zero", [](MultiSig& m) { m.multisig_public_key.threshold = 0; }, false},
        RuleCase{"ten_keys", [](MultiSig& m) { m = WithKeys(10); }, true},
        RuleCase{"eleven_keys", [](MultiSig& m) { m = WithKeys(11); }, false},
        RuleCase{"no_keys", [](MultiSig& m) { m = WithKeys(0); }, false},
        RuleCase{"bitmap_1023", [](MultiSig& m) { m.bitmap = 1023; }, true},
        RuleCase{"bitmap_1024", [](MultiSig& m) { m.bitmap = 1024; }, false},
        RuleCase{"bitmap_not_matched_to_signatures", [](MultiSig& m) { m.bitmap = 0; }, true},
        RuleCase{"duplicate_keys_other_weights",
                 [](MultiSig& m) { m.multisig_public_key.pk_map = {{Key(1), 1}, {Key(1), 2}}; }, false},
        RuleCase{"more_signatures_than_keys", [](MultiSig& m) { m.sigs.push_back(Sig(0xA1)); }, false},
        RuleCase{"no_signatures", [](MultiSig& m) { m.sigs.clear(); }, false},
        RuleCase{"zero_weight",
                 [](MultiSig& m) { m.multisig_public_key.pk_map = {{Key(1), 1}, {Key(2), 0}}; }, false},
        RuleCase{"threshold_is_the_weight_sum",
                 [](MultiSig& m) {
                   m = WithKeys(10);
                   for (auto& entry : m.multisig_public_key.pk_map) entry.second = 255;
                   // Ten keys of weight 255 add up to 2550, the largest threshold these limits
                   // allow. It does not fit in one byte, so the row also exercises the upper byte
                   // of the threshold.
                   m.multisig_public_key.threshold = 2550;
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultiSig, ByteLayout) {
  // The leading byte 0x02 comes first, then one signature with tag 0 and its 64 bytes. The bitmap
  // follows as two little-endian bytes, then one key with tag 0 and its 32 bytes, its one-byte
  // weight and the two-byte threshold: 106 bytes in all.
  std::vector<std::uint8_t> expected = {0x02, 0x01, 0x00};
  expected.insert(expected.end(), 64, 0xA0);
  expected.insert(expected.end(), {0x01, 0x00, 0x01, 0x00});
  expected.insert(expected.end(), 32, 0x01);
  expected.insert(expected.end(), {0x01, 0x01, 0x00});
  EXPECT_EQ(BytesOf(Simple()), expected);
}

TEST(MultiSig, ReadingRefusals) {
  std::vector<std::uint8_t> bytes = BytesOf(Simple());
  // A single byte after a complete multisig is enough for a refusal.
  bytes.push_back(0);
  EXPECT_EQ(MultiSig::from_bytes(bytes).error().message(), kInvalidSignature);
  EXPECT_EQ(GenericSignature::from_bytes(bytes).error().message(), kInvalidValue);
  bytes.pop_back();
  // The first pop removed the added byte. This one takes the last byte of the threshold, so the
  // input is now cut short.
  bytes.pop_back();
  EXPECT_EQ(MultiSig::from_bytes(bytes).error().message(), kInvalidSignature);
  // The input is still one byte short, yet the error changes, which shows that the first byte is
  // checked before the rest is read.
  bytes[0] = 0x00;
  EXPECT_EQ(MultiSig::from_bytes(bytes).error().message(), kInvalidValue);
  EXPECT_EQ(MultiSig::from_bytes({}).error().message(), kInvalidValue);
}

TEST(MultiSig, ByteFormIsComputedOnceAndCopied) {
  const MultiSig multisig = Simple();
  // The vector has its full size before the threads start and each thread writes its own element,
  // so the only state they contend for is the multisig's cache.
  std::vector<const std::uint8_t*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop changes it while threads run. The captured
    // references stay valid, since all threads are joined before the function ends.
    threads.emplace_back([&, i] { seen[i] = multisig.as_bytes().data(); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto* data : seen) EXPECT_EQ(data, seen[0]);
  // A copy made after the first use shares the buffer already computed, so even the address is
  // equal.
  const MultiSig copy = multisig;
  EXPECT_EQ(copy.as_bytes().data(), seen[0]);
  const MultiSig fresh = Simple();
  // This copy is made before either object has computed its bytes. Each then fills a buffer of its
  // own: equal contents at different addresses.
  const MultiSig fresh_copy = fresh;
  EXPECT_NE(fresh_copy.as_bytes().data(), fresh.as_bytes().data());
  EXPECT_EQ(BytesOf(fresh_copy), BytesOf(fresh));
}

TEST(MultiSig, SignedTransactionCarriesTheByteFormAsAByteString) {
  const GenericSignature signature(Simple());
  const std::vector<std::uint8_t> bcs_bytes = bcs::Encode(signature).value();
  const std::vector<std::uint8_t> form = BytesOf(Simple());
  // The extra byte is the length prefix. One byte is enough because the form has 106 bytes, below
  // the 128 at which a second would be needed.
  ASSERT_EQ(bcs_bytes.size(), form.size() + 1);
  EXPECT_EQ(bcs_bytes[0], form.size());
}

}  // namespace
}  // namespace veln::types
