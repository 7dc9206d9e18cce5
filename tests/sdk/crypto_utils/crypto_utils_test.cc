// Commitments against hashlib.blake2b(digest_size=32) and the weight cipher against
// python3-cryptography's AES-256-CTR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding/base58.h"
#include "sdk/crypto_utils/commitment.h"
#include "sdk/crypto_utils/weights_cipher.h"
#include "tests/keys/oracle_client.h"

namespace veln::sdk::crypto_utils {
namespace {

using keys::testing::FromHex;
using keys::testing::Hex;
using keys::testing::OracleRow;

// Checks the weight commitment and the weight cipher against answers worked out elsewhere. Pattern
// makes repeatable input bytes, which go both to the code under test and, as hex, into the oracle
// requests. A test then compares the hex of its result with the first column of the row at the
// same index, so requests must be built in the order the checking loop walks. Fixed digests, round
// trips and in-place use cover what the oracle is not asked.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> out(size);
  // 131 is odd, so its multiples run through all 256 byte values before repeating, and i >> 8
  // shifts every later run by one. With seed 3 the bytes start 3, 134, 9, and byte 256 is 4 rather
  // than 3.
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<std::uint8_t>(seed + i * 131 + (i >> 8));
  return out;
}

// Sizes around the 16-byte block and the 64-byte Blake2b block.
const std::vector<std::size_t> kSizes = {0,  1,  15, 16,  17,  31,   32,  33,
                                         63, 64, 65, 128, 129, 1000, 4099};

// The vector's length is not checked here, so the caller must pass at least kWeightsKeyBytes
// bytes.
WeightsKey KeyOf(const std::vector<std::uint8_t>& key) {
  return WeightsKey(key.data(), kWeightsKeyBytes);
}

TEST(Commitment, IsBlake2b256) {
  std::vector<OracleRow> requests;
  for (const std::size_t size : kSizes) requests.push_back({"blake2b-256", Hex(Pattern(size, 3))});
  // The macro declares rows itself; rows[i] answers requests[i].
  VELN_RUN_ORACLE(rows, requests);
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    EXPECT_EQ(Hex(Commitment(Pattern(kSizes[i], 3))), rows[i][0]) << kSizes[i];
  }
}

TEST(Commitment, PublishedValues) {
  const std::string abc = "abc";
  EXPECT_EQ(Hex(Commitment({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()})),
            "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319");
  // Empty input is valid and has a digest of its own, not an empty or zero result.
  EXPECT_EQ(Hex(Commitment({})),
            "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
}

TEST(Commitment, Base58TextDecodesToTheDigest) {
  for (const std::size_t size : kSizes) {
    const std::vector<std::uint8_t> data = Pattern(size, 5);
    const std::string text = CommitmentBase58(data);
    // 32 bytes are 256 bits and a Base58 digit holds about 5.86 bits, so 44 digits are the most a
    // digest can need.
    EXPECT_LE(text.size(), 44u);
    const auto decoded = Base58Decode(text);
    ASSERT_TRUE(decoded.ok()) << text;
    EXPECT_EQ(Hex(*decoded), Hex(Commitment(data))) << size;
  }
}

TEST(WeightsCipher, AgreesWithAes256CtrOfPythonCryptography) {
  const std::vector<std::uint8_t> key = Pattern(32, 0x5a);
  std::vector<OracleRow> requests;
  for (const std::size_t size : kSizes)
    requests.push_back({"aes-ctr", Hex(key), Hex(Pattern(size, 9))});
  VELN_RUN_ORACLE(rows, requests);
  // The largest size, 4099, is 256 full blocks and 3 bytes, so its last block uses counter 256 and
  // the carry out of the lowest counter byte is covered too.
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    SCOPED_TRACE(kSizes[i]);
    const std::vector<std::uint8_t> plaintext = Pattern(kSizes[i], 9);
    const EncryptedWeights encrypted = EncryptWeights(plaintext, KeyOf(key));
    EXPECT_EQ(Hex(encrypted.ciphertext), rows[i][0]);
    EXPECT_EQ(Hex(encrypted.key), Hex(key));
    EXPECT_EQ(DecryptWeights(encrypted.ciphertext, KeyOf(key)), plaintext);
  }
}

// Every split lands at a block boundary inside a size that is not a whole number of blocks, and
// some splits ask for more parts than there are blocks; each gives the bytes of AES-256-CTR.
TEST(WeightsCipher, EverySplitGivesTheSameBytes) {
  const std::vector<std::uint8_t> key = Pattern(32, 0x17);
  // The last size is 603 bytes: 37 full blocks and one of 11 bytes. Its 38 blocks are fewer than
  // the 64 parts asked for below.
  const std::vector<std::size_t> sizes = {0, 5, 47, 16 * 37 + 11};
  std::vector<OracleRow> requests;
  for (const std::size_t size : sizes)
    requests.push_back({"aes-ctr", Hex(key), Hex(Pattern(size, 2))});
  VELN_RUN_ORACLE(rows, requests);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::vector<std::uint8_t> plaintext = Pattern(sizes[i], 2);
    for (const std::size_t parts : {1, 2, 3, 4, 7, 16, 64}) {
      SCOPED_TRACE(testing::Message() << sizes[i] << " bytes in " << parts << " parts");
      std::vector<std::uint8_t> out(plaintext.size());
      ApplyWeightsKeystreamInParts(plaintext, out, KeyOf(key), parts);
      EXPECT_EQ(Hex(out), rows[i][0]);
      // In place, as the one buffer of a caller that owns it.
      ApplyWeightsKeystreamInParts(out, out, KeyOf(key), parts);
      // The keystream is XORed in, so applying it a second time with the same key restores the
      // plaintext.
      EXPECT_EQ(out, plaintext);
    }
  }
}

TEST(WeightsCipher, KeystreamBlocksAreAesOfTheCounter) {
  const std::vector<std::uint8_t> key = Pattern(32, 0xc3);
  std::vector<std::uint8_t> counter1(16);
  // The counter block is big-endian: the second block's counter has its 1 in the last byte.
  counter1[15] = 1;
  // The parentheses around the vector keep its commas from splitting the macro's arguments.
  VELN_RUN_ORACLE(
      rows, (std::vector<OracleRow>{{"aes-block", Hex(key), Hex(std::vector<std::uint8_t>(16))},
                                    {"aes-block", Hex(key), Hex(counter1)}}));
  // Encrypting zero bytes leaves the bare keystream as ciphertext, here exactly two blocks.
  const EncryptedWeights encrypted = EncryptWeights(std::vector<std::uint8_t>(32), KeyOf(key));
  EXPECT_EQ(Hex(std::span(encrypted.ciphertext).first(16)), rows[0][0]);
  EXPECT_EQ(Hex(std::span(encrypted.ciphertext).subspan(16)), rows[1][0]);
}

TEST(WeightsCipher, FreshKeysAreRandomAndDecrypt) {
  const std::vector<std::uint8_t> plaintext = Pattern(100, 1);
  const EncryptedWeights a = EncryptWeights(plaintext, std::nullopt);
  const EncryptedWeights b = EncryptWeights(plaintext, std::nullopt);
  // Stops the test on a wrong length, because the key views below take kWeightsKeyBytes bytes from
  // a.key.
  ASSERT_EQ(a.key.size(), kWeightsKeyBytes);
  EXPECT_NE(Hex(a.key), Hex(b.key));
  EXPECT_NE(a.ciphertext, b.ciphertext);
  EXPECT_EQ(a.ciphertext.size(), plaintext.size());
  EXPECT_EQ(DecryptWeights(a.ciphertext, WeightsKey(a.key.data(), kWeightsKeyBytes)), plaintext);
  // The same key gives the same ciphertext on every call.
  EXPECT_EQ(EncryptWeights(plaintext, WeightsKey(a.key.data(), kWeightsKeyBytes)).ciphertext,
            a.ciphertext);
}

}  // namespace
}  // namespace veln::sdk::crypto_utils
