// The converters' results and their exact error texts. Base58 texts are written out here from an
// independent encoder, so the decoder is checked against them rather than against itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "python/converters/base58_32.h"
#include "python/converters/embedding.h"
#include "python/converters/manifest.h"
#include "python/converters/nearest_float.h"
#include "types/bcs/encode.h"

namespace veln::py {
namespace {

// In base58 each leading '1' stands for one zero byte, so 32 of them are exactly 32 zero bytes.
constexpr const char kZeros32[] = "11111111111111111111111111111111";
constexpr const char kOnes32[] = "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFG";  // 32 bytes 0xff
constexpr const char kCounting32[] = "1thX6LZfHDZZKUs92febYZhYRcXddmzfzF2NvTkPNE";  // 0, 1, ..., 31
constexpr const char kCounting31[] = "1CiMQsCUhqABwwLyCFeX2iPnBZX3s28dUUCBrirhs";  // 0, 1, ..., 30
// Uses only alphabet characters but has the wrong length, so the tests expect the "exactly 32
// bytes" text for it and not the base58 one.
constexpr const char kOnes33[] = "2K3n5t4wSaF5mj27Tw9vStXWLWyRjjiH5Cp3CFLpKVCr1c";
// Tail shared by the alphabet errors. The full text is "Invalid base58 for ", the label, ": " and
// then this.
constexpr const char kInvalidValue[] = "Invalid value was given to the function";

// Gives each position its own value up to 256 bytes, after which the cast wraps to 0. A reversed
// or shifted decode therefore shows up, which a run of equal bytes would hide.
std::vector<std::uint8_t> Counting(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// Copies into a plain vector so that EXPECT_EQ can compare the decoded bytes with the expected
// ones.
std::vector<std::uint8_t> Bytes(const SecureBytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ParseBase58Bytes32, DecodesTextsOfExactly32Bytes) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  // The three rows cover a value made only of leading zeros, the largest 32-byte value (its text
  // has 44 characters, the most 32 bytes can need), and one leading zero followed by distinct
  // bytes, where the single '1' in front must come back as byte 0.
  for (const Case& c : {Case{kZeros32, std::vector<std::uint8_t>(32, 0)},
                        Case{kOnes32, std::vector<std::uint8_t>(32, 0xff)},
                        Case{kCounting32, Counting(32)}}) {
    auto parsed = parse_base58_32(c.text, "data-checksum");
    // Must be an ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(parsed.ok()) << c.text;
    EXPECT_EQ(Bytes(*parsed), c.bytes) << c.text;
  }
}

TEST(ParseBase58Bytes32, ErrorTextsNameTheLabel) {
  struct Case {
    // A std::string and not a const char*, because one case is a single NUL byte. As a C string it
    // would read as empty and would belong to the length error instead.
    std::string text;
    const char* label;
    std::string message;
  };
  const std::string not_base58 = std::string(": ") + kInvalidValue;
  const Case cases[] = {
      {kOnes33, "data-checksum", "data-checksum must be exactly 32 bytes"},
      {kCounting31, "decryption-key", "decryption-key must be exactly 32 bytes"},
      {"", "weights-checksum", "weights-checksum must be exactly 32 bytes"},
      {"2", "data-checksum", "data-checksum must be exactly 32 bytes"},
      // Longer than any 32-byte value needs: refused as the wrong length without decoding.
      {std::string(45, '1'), "data-checksum", "data-checksum must be exactly 32 bytes"},
      {std::string(100000, 'z'), "data-checksum", "data-checksum must be exactly 32 bytes"},
      {"0" + std::string(kOnes32 + 1), "decryption-key", "Invalid base58 for decryption-key" +
                                                             not_base58},
      {std::string(kOnes32) + "O", "data-checksum", "Invalid base58 for data-checksum" + not_base58},
      {"I", "data-checksum", "Invalid base58 for data-checksum" + not_base58},
      {"l", "data-checksum", "Invalid base58 for data-checksum" + not_base58},
      {" " + std::string(kOnes32), "data-checksum", "Invalid base58 for data-checksum" + not_base58},
      {"\xc3\xa9", "data-checksum", "Invalid base58 for data-checksum" + not_base58},
      {std::string(1, '\0'), "data-checksum", "Invalid base58 for data-checksum" + not_base58},
      // The alphabet is checked before the length.
      {std::string(100, 'z') + "0", "data-checksum", "Invalid base58 for data-checksum" +
                                                         not_base58},
  };
  for (const Case& c : cases) {
    auto parsed = parse_base58_32(c.text, c.label);
    // Only the first 50 characters are printed, since one case is 100000 characters long.
    ASSERT_FALSE(parsed.ok()) << c.text.substr(0, 50);
    EXPECT_EQ(parsed.error().message(), c.message) << c.text.substr(0, 50);
  }
}

TEST(BuildManifest, HoldsTheNormalisedUrlTheChecksumAndTheSize) {
  // The scheme and host must come back in lower case, with "/" added as the path. The size is
  // above 4294967295, so a value cut to 32 bits anywhere on the way would fail the last check.
  auto manifest = build_manifest("HTTPS://Weights.EXAMPLE", kCounting32, 123456789012ULL);
  ASSERT_TRUE(manifest.ok()) << manifest.error().message();
  const types::ManifestV1& v1 = manifest->v1();
  EXPECT_EQ(v1.url.href(), "https://weights.example/");
  // std::get<0> selects version 1 of the metadata, the one whose BCS tag is 0.
  const types::MetadataV1& metadata = std::get<0>(v1.metadata.value).value;
  const std::vector<std::uint8_t> checksum(metadata.checksum.bytes().begin(),
                                           metadata.checksum.bytes().end());
  EXPECT_EQ(checksum, Counting(32));
  EXPECT_EQ(metadata.size, 123456789012ULL);
}

TEST(BuildManifest, TheTransactionCarriesTheNormalisedText) {
  auto manifest = build_manifest("http://A.B:80/m", kZeros32, 1);
  ASSERT_TRUE(manifest.ok());
  auto bytes = types::bcs::Encode(*manifest);
  ASSERT_TRUE(bytes.ok());
  const std::string url = "http://a.b/m";
  // The first 0 is the manifest's version tag. BCS writes a string's length as ULEB128, which
  // takes a single byte below 128; the URL here has 12 characters, so one cast byte is enough. A
  // URL of 128 or more would need a longer prefix.
  std::vector<std::uint8_t> expected = {0, static_cast<std::uint8_t>(url.size())};
  expected.insert(expected.end(), url.begin(), url.end());
  expected.push_back(0);   // metadata V1
  expected.push_back(32);  // checksum length
  expected.insert(expected.end(), 32, 0);
  // A u64 in BCS is eight little-endian bytes, so size 1 puts its 1 first. The whole encoding is 1
  // + 1 + 12 + 1 + 1 + 32 + 8 = 56 bytes.
  const std::vector<std::uint8_t> size = {1, 0, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), size.begin(), size.end());
  EXPECT_EQ(*bytes, expected);
}

TEST(BuildManifest, ErrorTexts) {
  struct Case {
    const char* url;
    const char* checksum;
    const char* message;
  };
  // Text without a scheme, the empty text included, counts as a relative URL. Port 65536 is one
  // past the largest port, and 256 is one past the largest IPv4 part. In the "no scheme" row both
  // arguments are bad and the URL's error is expected; the two rows after it have a good URL, so
  // the checksum's own errors come through.
  const Case cases[] = {
      {"weights.bin", kZeros32, "Invalid URL: relative URL without a base"},
      {"", kZeros32, "Invalid URL: relative URL without a base"},
      {"https://", kZeros32, "Invalid URL: empty host"},
      {"http://host:65536/", kZeros32, "Invalid URL: invalid port number"},
      {"http://host:12a/", kZeros32, "Invalid URL: invalid port number"},
      {"http://[::1/", kZeros32, "Invalid URL: invalid IPv6 address"},
      {"http://1.2.3.256/", kZeros32, "Invalid URL: invalid IPv4 address"},
      {"http://a<b/", kZeros32, "Invalid URL: invalid domain character"},
      // The URL is read before the checksum.
      {"no scheme", "0", "Invalid URL: relative URL without a base"},
      {"https://x", "0", "Invalid base58 for weights-checksum: Invalid value was given to the "
                         "function"},
      {"https://x", kCounting31, "weights-checksum must be exactly 32 bytes"},
  };
  for (const Case& c : cases) {
    // Size 0 is passed throughout; the expected errors depend only on the two texts.
    auto manifest = build_manifest(c.url, c.checksum, 0);
    ASSERT_FALSE(manifest.ok()) << c.url;
    EXPECT_EQ(manifest.error().message(), c.message) << c.url;
  }
}

TEST(ParseEmbeddingVec, OneDimensionInTheGivenOrder) {
  // Holds a negative zero and a value near the largest float (about 3.4e38), so a change of sign
  // or a lossy conversion would be noticed.
  const std::vector<float> values = {1.5f, -0.0f, 3e38f, -2.25f};
  auto tensor = parse_embedding_vec(values);
  ASSERT_TRUE(tensor.ok());
  EXPECT_EQ(tensor->shape(), std::vector<std::uint64_t>{4});
  ASSERT_EQ(tensor->to_vec().size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // -0.0f == 0.0f is true, so the value comparison alone would miss a lost sign on zero.
    EXPECT_EQ(std::signbit(tensor->to_vec()[i]), std::signbit(values[i]));
    EXPECT_EQ(tensor->to_vec()[i], values[i]);
  }
  // NaN is accepted as an element. It is unequal even to itself, so it is checked with isnan.
  auto single = parse_embedding_vec({std::nanf("")});
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single->shape(), std::vector<std::uint64_t>{1});
  EXPECT_TRUE(std::isnan(single->to_vec()[0]));
}

TEST(ParseEmbeddingVec, EmptyIsRefused) {
  auto tensor = parse_embedding_vec({});
  ASSERT_FALSE(tensor.ok());
  EXPECT_EQ(tensor.error().message(), "Embedding cannot be empty");
}

// Beyond the largest float the result follows IEEE nearest rounding: up to half a unit in the last
// place above it (2^103) the largest float, from there on an infinity, with the value's sign.
TEST(NearestFloat, RoundsToNearestAlsoBeyondTheLargestFloat) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Widening a float to double is exact, and the sums with 2^102 and 2^103 below are exact in
  // double too. Each case thus lands precisely where it is meant to: a quarter of a step, or
  // exactly half a step, above the largest float.
  constexpr double kMaxAsDouble = kMax;
  struct Case {
    double value;
    float nearest;
  };
  // 1e-50 lies far below the smallest subnormal float, about 1.4e-45, and so rounds to zero.
  const Case cases[] = {
      {0.1, 0.1f},
      {-2.5, -2.5f},
      {1e-50, 0.0f},
      {kMaxAsDouble, kMax},
      {kMaxAsDouble + 0x1p102, kMax},
      {-(kMaxAsDouble + 0x1p102), -kMax},
      {kMaxAsDouble + 0x1p103, kInf},  // the tie goes to the even neighbour, infinity
      {-(kMaxAsDouble + 0x1p103), -kInf},
      {1e300, kInf},
      {-1e300, -kInf},
      {std::numeric_limits<double>::infinity(), kInf},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestFloat(c.value), c.nearest) << c.value;
  // Kept out of the table because EXPECT_EQ can never hold for NaN.
  EXPECT_TRUE(std::isnan(NearestFloat(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace veln::py
