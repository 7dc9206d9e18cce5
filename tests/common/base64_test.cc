/*
 * Pins the Base64 encoder and decoder to the standard alphabet with required padding. Known pairs
 * are checked in both directions, then malformed texts and foreign bytes must be refused by the
 * decoder.
 */
#include "common/encoding/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace veln {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// RFC 4648, section 10.
TEST(Base64, MatchesTheRfcVectors) {
  // Lengths 0 to 6 take in full groups of three bytes and both leftovers: one byte ends in "==",
  // two bytes in "=".
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : vectors) {
    EXPECT_EQ(Base64Encode(BytesOf(plain)), text);
    auto decoded = Base64Decode(text);
    ASSERT_TRUE(decoded.ok()) << text;
    EXPECT_EQ(*decoded, BytesOf(plain));
  }
}

TEST(Base64, UsesTheStandardAlphabet) {
  // These 24 bits split into the sextets 62, 63, 62, 63, so the two symbols outside letters and
  // digits both appear.
  EXPECT_EQ(Base64Encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
  EXPECT_EQ(Base64Decode("+/+/").value(), (Bytes{0xFB, 0xFF, 0xBF}));
  Bytes key(96, 0xA5);
  EXPECT_EQ(Base64Encode(key).size(), 128u);
  EXPECT_EQ(Base64Decode(Base64Encode(key)).value(), key);
}

TEST(Base64, DecodingIsStrict) {
  // "Zh==" and "Zm9=" have the right shape, but their last symbol carries non-zero bits that no
  // byte uses: h is 33, binary 100001, and only its top two bits count.
  for (std::string_view text : {"Zg", "Zg=", "Zm8", "Zg==Zg==", "Zh==", "Zm9=", "-_-_", "Zm 9v",
                                "Zm9v\n", "Z===", "====", "Zm9vYmFy="}) {
    EXPECT_FALSE(Base64Decode(text).ok()) << text;
  }
  EXPECT_EQ(Message(Base64Error::InvalidText), "invalid Base64 text");
}

// Every byte outside the alphabet is refused, in each position of a four-character group; the
// bytes from 0x80 up once decoded as "/".
TEST(Base64, RefusesEveryByteOutsideTheAlphabet) {
  const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // "=" is left out because it is legal as padding: "AAA=" is a valid text.
    if (alphabet.find(c) != std::string::npos || c == '=') continue;
    for (std::size_t position = 0; position < 4; ++position) {
      std::string text = "AAAA";
      text[position] = c;
      EXPECT_FALSE(Base64Decode(text).ok()) << "byte " << byte << " at " << position;
    }
  }
  EXPECT_FALSE(Base64Decode("\xd4AAA").ok());
  EXPECT_EQ(Base64Decode("/AAA").value(), (Bytes{0xFC, 0x00, 0x00}));
}

}  // namespace
}  // namespace veln
