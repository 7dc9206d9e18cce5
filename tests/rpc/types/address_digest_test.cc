// The address and digest texts of the node: which texts parse to which 32 bytes, and the exact
// display and debug texts of the failures.
#include <gtest/gtest.h>

#include <string>

#include "common/encoding/hex.h"
#include "rpc/types/address.h"
#include "rpc/types/digest.h"

namespace veln::rpc::types {
namespace {

// Runs tables of texts through the address and digest parsers and compares the resulting 32 bytes
// as 64 hex digits. In both tables an empty expected hex marks a text that must fail, and then the
// debug form, which tells the causes apart, and the fixed message are compared instead. Successful
// digests are also turned back into text.
const std::string kZeros(64, '0');

// Fills up with zeros on the left to 64 digits: "0abc" replaces the last 4 zeros and leaves 60. A
// tail of more than 64 characters would make substr throw.
std::string Padded(const std::string& tail) { return kZeros.substr(tail.size()) + tail; }

struct AddressCase {
  const char* name;
  std::string text;
  std::string hex;    // the 64 expected digits, empty when the text fails
  std::string debug;  // the expected error's debug form
};

TEST(HexAddressBytes, ParsesRightAlignedOrFailsWithTheCause) {
  // One character in two UTF-8 bytes, which shows whether lengths and errors go by characters or
  // by bytes.
  const std::string e_acute = "\xC3\xA9";
  // An odd count gets a zero in front, so "abc" ends in the bytes 0a and bc. "0x" alone is the
  // zero address, while an empty text is an error. The prefix does not count towards the length,
  // as "0x" with 65 digits reports 65. Of several bad characters the last one is named: "gz12"
  // reports 'z', not 'g'.
  const AddressCase cases[] = {
      {"prefix alone", "0x", kZeros, ""},
      {"one digit with prefix", "0x1", Padded("01"), ""},
      {"one digit", "1", Padded("01"), ""},
      {"one upper-case digit", "F", Padded("0f"), ""},
      {"odd count", "abc", Padded("0abc"), ""},
      {"upper case", "0xAbCd", Padded("abcd"), ""},
      {"64 digits with prefix", "0x" + std::string(64, 'a'), std::string(64, 'a'), ""},
      {"64 bare digits", std::string(63, '0') + "7", Padded("07"), ""},
      {"prefix then zeros", "0x00", kZeros, ""},
      {"empty", "", "", "AddressParseError { hex_error: Some(EmptyInput) }"},
      {"65 digits with prefix", "0x" + std::string(65, '1'), "",
       "AddressParseError { hex_error: Some(InputTooLong(65)) }"},
      {"65 bare digits", std::string(65, '1'), "",
       "AddressParseError { hex_error: Some(InputTooLong(65)) }"},
      {"upper-case X is not a prefix", "0X1", "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter('X')) }"},
      {"one bad character", "g", "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter('g')) }"},
      {"the bad character nearest the end", "gz12", "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter('z')) }"},
      {"leading blank", " 1", "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter(' ')) }"},
      {"single quote", "'", "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter('\\'')) }"},
      {"double quote", "0x\"", "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter('\"')) }"},
      {"line feed", "\n", "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter('\\n')) }"},
      {"one multi-byte character", e_acute, "",
       "AddressParseError { hex_error: Some(InvalidHexCharacter('" + e_acute + "')) }"},
      {"64 multi-byte characters count as 64", "0x" + [&] {
         std::string s;
         // These are 128 bytes but 64 characters, so the length passes and the character itself is
         // reported.
         for (int i = 0; i < 64; ++i) s += e_acute;
         return s;
       }(),
       "", "AddressParseError { hex_error: Some(InvalidHexCharacter('" + e_acute + "')) }"},
      {"65 multi-byte characters are too long", [&] {
         std::string s;
         // Each of these characters is invalid too, yet the error is the length, so the length is
         // checked before the digits.
         for (int i = 0; i < 65; ++i) s += e_acute;
         return s;
       }(),
       "", "AddressParseError { hex_error: Some(InputTooLong(65)) }"},
  };
  for (const AddressCase& c : cases) {
    auto parsed = address::hex_address_bytes(c.text);
    if (c.hex.empty()) {
      ASSERT_FALSE(parsed.ok()) << c.name;
      EXPECT_EQ(parsed.error().debug_string(), c.debug) << c.name;
      EXPECT_EQ(parsed.error().message(),
                "Unable to parse Address (must be hex string of length 32)")
          << c.name;
    } else {
      ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().debug_string();
      EXPECT_EQ(HexEncode(*parsed), c.hex) << c.name;
    }
  }
}

// The three texts hold a byte that UTF-8 never uses, a lead byte with nothing after it, and an
// encoded surrogate behind two good digits.
TEST(HexAddressBytes, BytesThatAreNotUtf8ReadAsTheReplacementCharacter) {
  for (const std::string text : {"\xFF", "0x\xC3", "12\xED\xA0\x80"}) {
    auto parsed = address::hex_address_bytes(text);
    ASSERT_FALSE(parsed.ok());
    // std::get throws if the cause is of another kind, such as a wrong length, and that fails the
    // test.
    const auto& cause = std::get<address::InvalidHexCharacter>(*parsed.error().hex_error());
    EXPECT_EQ(cause.character, U'\uFFFD');
  }
}

TEST(Address, TextIsPrefixedLowerCaseHex) {
  auto address = address::Address::from_str("0xABC");
  ASSERT_TRUE(address.ok());
  // The text has the full 64 digits, however short the parsed one was.
  EXPECT_EQ(address->to_string(), "0x" + Padded("0abc"));
}

struct DigestCase {
  const char* name;
  std::string text;
  std::string hex;    // the 64 expected digits, empty when the text fails
  std::string debug;  // the expected error's debug form
};

// The Base58 texts below were computed with an independent encoder.
TEST(DigestFromStr, AcceptsExactly32BytesOfBase58) {
  // In Base58 each leading '1' is one zero byte, so 32 of them make 32 zero bytes. Texts that
  // decode to 0, 31 or 33 bytes are sound Base58 of the wrong size and carry no cause. The text
  // for 32 bytes of 0xff has 44 characters, the most that 32 bytes can need, so 45 is TooLong even
  // though all are valid characters. '0' is not in the alphabet.
  const DigestCase cases[] = {
      {"32 zero bytes", std::string(32, '1'), kZeros, ""},
      {"32 bytes 0xff", "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFG", std::string(64, 'f'), ""},
      {"bytes 0 to 31", "1thX6LZfHDZZKUs92febYZhYRcXddmzfzF2NvTkPNE",
       "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", ""},
      {"31 bytes", "tVojvhToWjQ8Xvo4UPx2Xz9eRy7auyYMmZBjc2XfN", "",
       "DigestParseError { bs58_error: None }"},
      {"33 bytes", "JJEfe6DcPM2ziB2vfUWDV6aHVerXRGkv3TcyvJUNGHZz", "",
       "DigestParseError { bs58_error: None }"},
      {"empty", "", "", "DigestParseError { bs58_error: None }"},
      {"outside the alphabet", "0" + std::string(31, '1'), "",
       "DigestParseError { bs58_error: Some(InvalidCharacter) }"},
      {"not ASCII", "\xC3\xA9", "", "DigestParseError { bs58_error: Some(InvalidCharacter) }"},
      {"longer than any 32-byte text", std::string(45, '1'), "",
       "DigestParseError { bs58_error: Some(TooLong) }"},
  };
  for (const DigestCase& c : cases) {
    auto parsed = digest::Digest::from_str(c.text);
    if (c.hex.empty()) {
      ASSERT_FALSE(parsed.ok()) << c.name;
      EXPECT_EQ(parsed.error().debug_string(), c.debug) << c.name;
      EXPECT_EQ(parsed.error().message(),
                "Unable to parse Digest (must be Base58 string of length 32)")
          << c.name;
    } else {
      ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().debug_string();
      // The bytes are checked apart from the round trip, since matching mistakes in decoding and
      // encoding would cancel out in the text.
      EXPECT_EQ(HexEncode(parsed->bytes()), c.hex) << c.name;
      EXPECT_EQ(parsed->to_base58(), c.text) << c.name;
    }
  }
}

}  // namespace
}  // namespace veln::rpc::types
