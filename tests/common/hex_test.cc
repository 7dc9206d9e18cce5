/*
 * Pins hex encoding to lowercase and decoding to either case, with a distinct error for odd length
 * and for a non-digit. HexDecodeSecret is held to the same results as HexDecode, for good and bad
 * input.
 */
#include "common/encoding/hex.h"

#include <gtest/gtest.h>

namespace veln {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Hex, EncodesLowercaseHighNibbleFirst) {
  EXPECT_EQ(HexEncode(Bytes{}), "");
  EXPECT_EQ(HexEncode(Bytes{0x00, 0x01, 0xAB, 0xCD, 0xEF, 0xFF, 0x10}), "0001abcdefff10");
}

TEST(Hex, DecodesBothCases) {
  for (std::string_view text : {"0001abcdefff10", "0001ABCDEFFF10", "0001AbCdEfFf10"}) {
    auto bytes = HexDecode(text);
    ASSERT_TRUE(bytes.ok()) << text;
    EXPECT_EQ(*bytes, (Bytes{0x00, 0x01, 0xAB, 0xCD, 0xEF, 0xFF, 0x10}));
  }
  EXPECT_EQ(HexDecode("").value(), Bytes{});
}

TEST(Hex, RoundTripsEveryByte) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(HexDecode(HexEncode(all)).value(), all);
}

TEST(Hex, RefusesOddLengthAndNonDigits) {
  struct Case {
    std::string_view text;
    HexError error;
  };
  // "0 1" is odd and also has a bad character, yet expects OddLength, so the length is judged
  // first; "00 1" has four characters and reaches the digit check. The explicit length 2 keeps the
  // NUL byte in the view, which would otherwise end at "0" and count as odd.
  const Case cases[] = {
      {"0", HexError::OddLength},
      {"abc", HexError::OddLength},
      {"0g", HexError::InvalidCharacter},
      {"0x00", HexError::InvalidCharacter},
      {"zz", HexError::InvalidCharacter},
      {"00 1", HexError::InvalidCharacter},
      {"0 1", HexError::OddLength},
      {std::string_view("0\0", 2), HexError::InvalidCharacter},
      {"\xc3\xa9", HexError::InvalidCharacter},
  };
  for (const auto& [text, error] : cases) {
    auto decoded = HexDecode(text);
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_EQ(decoded.error(), error) << text;
    EXPECT_EQ(HexDecodeSecret(text).error(), error) << text;
  }
  EXPECT_EQ(Message(HexError::OddLength), "odd number of digits");
  EXPECT_EQ(Message(HexError::InvalidCharacter), "invalid hex character");
}

TEST(Hex, SecretDecodingGivesTheSameBytes) {
  auto secret = HexDecodeSecret("00FF7a");
  ASSERT_TRUE(secret.ok());
  EXPECT_EQ(Bytes(secret->begin(), secret->end()), (Bytes{0x00, 0xFF, 0x7A}));
}

}  // namespace
}  // namespace veln
