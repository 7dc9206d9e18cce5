// Addresses, object IDs, digests and checksums: their parsers, texts, debug forms, Python forms and
// BCS bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding/hex.h"
#include "types/base/address.h"
#include "types/bcs/decode.h"
#include "types/bcs/encode.h"
#include "types/debug/write.h"
#include "types/digests/checksum.h"
#include "types/digests/digest.h"
#include "types/form/write.h"
#include "types/object/object_id.h"

namespace veln::types {
namespace {

// These 64 lower-case digits are 32 bytes, the full length of an address, object ID or digest.
// Other inputs are cut from this string or extended, so its length matters to the cases below.
const std::string kDigits = "909b2f817d16a65eae768701711a39ab3a5589a3902d2f5dee91cb1afa5bf3bd";
// Upper-case input is accepted but never kept: every successful parse is compared with the
// lower-case digits.
const std::string kDigitsUpper = "909B2F817D16A65EAE768701711A39AB3A5589A3902D2F5DEE91CB1AFA5BF3BD";
// Base58 of the bytes above, computed independently with Python big integers.
const std::string kBase58 = "AjUxQuWFjUrQzgXt5jxYUC4JiuJ2oHy9c55iHmZcSaEG";
const std::string kAddressError = "Unable to parse AccountAddress (must be hex string of length 32)";

// An empty hex can mark a refusal without ambiguity, because a parsed address is written with all
// 64 digits, even when it is zero.
struct AddressCase {
  std::string text;
  std::string hex;  // empty: refused
};

class AddressParsing : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressParsing, FromStr) {
  auto parsed = VelnAddress::from_str(GetParam().text);
  if (GetParam().hex.empty()) {
    ASSERT_FALSE(parsed.ok());
    // The text is the same for each refusal, whether the length, the prefix or a character was
    // wrong.
    EXPECT_EQ(parsed.error().message(), kAddressError);
  } else {
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->to_hex(), GetParam().hex);
    // The debug text of an address is its bare hex, without a prefix or a type name.
    EXPECT_EQ(debug::ToString(*parsed), GetParam().hex);
  }
}

// With the 0x prefix, short input is padded on the left: "0x1" becomes 63 zeros and a 1, and "0x"
// alone is the zero address. Without it the full 64 digits are needed, so dropping one digit is
// refused. A 65th digit is refused even with the prefix, and so is a capital X. The last row puts
// a two-byte UTF-8 letter after the prefix, where hex digits are expected.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, AddressParsing,
    ::testing::Values(AddressCase{"0x", std::string(64, '0')},
                      AddressCase{"0x1", std::string(63, '0') + "1"},
                      AddressCase{"0x" + kDigits, kDigits},
                      AddressCase{kDigits, kDigits},
                      AddressCase{kDigitsUpper, kDigits},
                      AddressCase{"0x" + kDigitsUpper, kDigits},
                      AddressCase{kDigits.substr(1), ""},
                      AddressCase{"0x" + kDigits + "0", ""},
                      AddressCase{"0X" + kDigits, ""},
                      AddressCase{"0xzz", ""},
                      AddressCase{"", ""},
                      AddressCase{"0x\xc3\xa9", ""}));

// The literal parser is stricter than from_str, which takes the same 64 digits without a prefix.
TEST(Identifiers, HexLiteralNeedsThePrefix) {
  EXPECT_FALSE(VelnAddress::from_hex_literal(kDigits).ok());
  EXPECT_EQ(VelnAddress::from_hex_literal("0x" + kDigits)->to_hex(), kDigits);
}

TEST(Identifiers, AddressOfAnEd25519PublicKey) {
  // RFC 8032 test 1 public key; the expected address is hashlib.blake2b(b"\0" + key, 32).
  auto key = HexDecode("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  ASSERT_TRUE(key.ok());
  // The span has a fixed extent of 32 over the vector's memory, and its constructor does not know
  // the vector's size. The 64 digits decoded above supply exactly those 32 bytes.
  auto address = VelnAddress::from_ed25519_public_key(std::span<const std::uint8_t, 32>(key->data(), 32));
  EXPECT_EQ(address.to_hex(), "304af458e90e97c841685b8cbbc59b909f3e2cf150df590ada4c81452c29737d");
}

// A flag is enough here, since each accepted spelling must give the same ID.
struct ObjectIdCase {
  std::string text;
  bool accepted;
};

class ObjectIdParsing : public ::testing::TestWithParam<ObjectIdCase> {};

TEST_P(ObjectIdParsing, FromStr) {
  auto parsed = ObjectID::from_str(GetParam().text);
  if (GetParam().accepted) {
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(debug::ToString(*parsed), "0x" + kDigits);
  } else {
    ASSERT_FALSE(parsed.ok());
    // The message speaks of a missing prefix for every refusal, even for input that has one, such
    // as "0xzz" or a 65-digit literal. The debug text is the name of the error kind instead of the
    // message.
    EXPECT_EQ(parsed.error().message(), "ObjectID hex literal must start with 0x");
    EXPECT_EQ(debug::ToString(parsed.error()), "HexLiteralPrefixMissing");
  }
}

// Bare digits must be complete: 64 are accepted and 62 are refused. A doubled prefix before the
// full digits is accepted and gives the same ID, while a capital X is not taken as a prefix.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, ObjectIdParsing,
    ::testing::Values(ObjectIdCase{"0x" + kDigits, true}, ObjectIdCase{kDigits, true},
                      ObjectIdCase{kDigitsUpper, true}, ObjectIdCase{"0x0x" + kDigits, true},
                      ObjectIdCase{"0x" + kDigits + "0", false}, ObjectIdCase{"0xzz", false},
                      ObjectIdCase{kDigits.substr(2), false}, ObjectIdCase{"", false},
                      ObjectIdCase{"0X" + kDigits, false}));

// Padding is tied to the prefix. Both parsers turn "0x2" into 63 zeros and a 2.
TEST(Identifiers, ShortObjectIdLiteralIsLeftPadded) {
  auto parsed = ObjectID::from_hex_literal("0x2");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->to_string(), "0x" + std::string(63, '0') + "2");
  EXPECT_EQ(ObjectID::from_str("0x2")->to_string(), parsed->to_string());
}

TEST(Identifiers, DigestTextAndDebugForms) {
  // A default digest is 32 zero bytes. Base58 writes each leading zero byte as the character 1,
  // hence 32 ones.
  Digest zero;
  EXPECT_EQ(zero.to_base58(), std::string(32, '1'));
  EXPECT_EQ(debug::ToString(ObjectDigest(zero)), "o#" + std::string(32, '1'));

  auto parsed = TransactionDigest::from_str(kBase58);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(HexEncode(parsed->bytes()), kDigits);
  EXPECT_EQ(debug::ToString(*parsed), "TransactionDigest(" + kBase58 + ")");
  // Rewrapping the same bytes in another digest type changes only the type name in the debug text.
  // ObjectDigest is the exception with its short "o#" mark, and the untyped digest shows nothing
  // but the Base58.
  EXPECT_EQ(debug::ToString(TransactionEffectsDigest(parsed->digest())),
            "TransactionEffectsDigest(" + kBase58 + ")");
  EXPECT_EQ(debug::ToString(CheckpointContentsDigest(parsed->digest())),
            "CheckpointContentsDigest(" + kBase58 + ")");
  EXPECT_EQ(debug::ToString(parsed->digest()), kBase58);
  EXPECT_EQ(form::ToText(*parsed), "'" + kBase58 + "'");
}

TEST(Identifiers, TransactionDigestFromStrErrors) {
  const std::string invalid_value = "Invalid value was given to the function";
  const std::string wrong_length = "Invalid digest length. Expected 32 bytes";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"11111111111111111111111111111112", ""},                 // 31 zero bytes then 01
      {"4uQeVj5tqViQh7yWWGStvkEG1Zmhx6uasJtWCJziofL", wrong_length},  // 31 bytes
      {"2K3n5t4wSaF5mj27Tw9vStXWLWyRjjiH5Cp3CFLpKVCr1c", wrong_length},  // 33 bytes
      {"", wrong_length},
      {std::string(45, 'z'), wrong_length},
      {std::string(100000, '2'), wrong_length},
      {kBase58.substr(0, 10) + "0", invalid_value},
      {kBase58.substr(0, 10) + "O", invalid_value},
      {kBase58.substr(0, 10) + "I", invalid_value},
      {kBase58.substr(0, 10) + "l", invalid_value},
      {std::string(100, 'z') + "0", invalid_value},  // the alphabet is checked before the length
  };
  for (const auto& c : cases) {
    auto parsed = TransactionDigest::from_str(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(parsed.ok()) << c.text;
    } else {
      ASSERT_FALSE(parsed.ok()) << c.text;
      // The cut keeps the failure output readable for the row with 100000 characters.
      EXPECT_EQ(parsed.error().message(), c.error) << c.text.substr(0, 50);
    }
  }
}

TEST(Identifiers, ChecksumFromBytes) {
  // One byte short is refused with the general invalid-value text, not with the length text that
  // digest strings get. Adding the 32nd byte makes the same vector acceptable.
  std::vector<std::uint8_t> bytes(31, 7);
  auto short_checksum = Checksum::from_bytes(bytes);
  ASSERT_FALSE(short_checksum.ok());
  EXPECT_EQ(short_checksum.error().message(), "Invalid value was given to the function");
  bytes.push_back(7);
  EXPECT_TRUE(Checksum::from_bytes(bytes).ok());
}

TEST(Identifiers, BcsForms) {
  auto address = VelnAddress::from_str(kDigits);
  auto id = ObjectID::from_str(kDigits);
  auto digest = ObjectDigest::from_str(kBase58);
  auto address_bytes = bcs::Encode(*address);
  auto id_bytes = bcs::Encode(*id);
  auto digest_bytes = bcs::Encode(*digest);
  EXPECT_EQ(HexEncode(*address_bytes), kDigits);
  EXPECT_EQ(HexEncode(*id_bytes), kDigits);
  // A digest is encoded as a byte string, so a length byte 0x20 (32) precedes its 32 bytes.
  // Addresses and object IDs are written as bare bytes with no length.
  ASSERT_EQ(digest_bytes->size(), 33u);
  EXPECT_EQ(HexEncode(*digest_bytes), "20" + kDigits);

  EXPECT_EQ(bcs::Decode<ObjectID>(*id_bytes)->to_string(), "0x" + kDigits);
  EXPECT_EQ(bcs::Decode<ObjectDigest>(*digest_bytes)->to_base58(), kBase58);
  // A checksum shares the digest's layout, so bytes encoded from an ObjectDigest can be read as
  // one.
  auto checksum = bcs::Decode<Checksum>(*digest_bytes);
  ASSERT_TRUE(checksum.ok());
  EXPECT_EQ(form::ToText(*checksum), "'" + kBase58 + "'");
}

TEST(Identifiers, DigestReaderChecksTheLength) {
  std::vector<std::uint8_t> short_length(32, 1);
  // The length byte says 31, and 31 bytes do follow it, so the input is consistent and only the
  // size check can refuse it.
  short_length[0] = 0x1f;
  EXPECT_EQ(bcs::Decode<ObjectDigest>(short_length).error().message(),
            "invalid length 31, expected an byte array of size 32");
  std::vector<std::uint8_t> truncated(33, 1);
  // Here the length byte says 33 but only 32 bytes remain. Running out of input is reported ahead
  // of the wrong size, so the reader fetches the announced bytes before it judges their number.
  truncated[0] = 0x21;
  EXPECT_EQ(bcs::Decode<ObjectDigest>(truncated).error().message(), "unexpected end of input");
}

TEST(Identifiers, PythonFormsOfAddresses) {
  auto address = VelnAddress::from_str(kDigits);
  EXPECT_EQ(form::ToText(*address), "'" + kDigits + "'");
  form::TextSink sink;
  // The same address gets its 0x prefix only through this writer. The default form above leaves it
  // out, while object IDs have it by default.
  HexAccountAddress::WriteForm(*address, sink);
  EXPECT_EQ(sink.text(), "'0x" + kDigits + "'");
  EXPECT_EQ(form::ToText(*ObjectID::from_str(kDigits)), "'0x" + kDigits + "'");
}

}  // namespace
}  // namespace veln::types
