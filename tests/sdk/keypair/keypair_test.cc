// The SDK key pair: RFC 8032 test 1 as a known key (its address is Blake2b-256 over 0x00 and the
// public key, its text the BIP-173 Bech32 of 0x00 and the secret, both computed with Python's
// hashlib and the BIP-173 reference encoder), the import errors and signing.
#include "sdk/keypair/keypair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding/hex.h"
#include "types/transaction/transaction_data.h"

namespace veln::sdk::keypair {
namespace {

// Tests how a key pair is imported, exported and used to sign. The constants describe one key in
// several forms, so a key built from the secret can be checked against its address, encoded text
// and public key without trusting the code that derives them. Bytes and Rfc8032Key turn the hex
// constants into values for the tests. The import tests compare whole error messages, which makes
// the wording part of what is held fixed.
constexpr std::string_view kSecretHex =
    "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr std::string_view kPublicHex =
    "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr std::string_view kAddressHex =
    "304af458e90e97c841685b8cbbc59b909f3e2cf150df590ada4c81452c29737d";
constexpr std::string_view kEncoded =
    "velnprivkey1qzwkrvvaal745c96s390fyhv9nzygjw9d9any6gewqa6cqcu4elkqshysj0";
// The last word also carries the checksum, which is why "about" ends a valid phrase while a
// twelfth "abandon" does not.
constexpr std::string_view kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

std::vector<std::uint8_t> Bytes(std::string_view hex) {
  auto bytes = HexDecode(hex);
  // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(bytes.ok());
  return std::move(bytes).value();
}

Keypair Rfc8032Key() {
  auto key = Keypair::from_secret_key(Bytes(kSecretHex));
  EXPECT_TRUE(key.ok());
  return std::move(key).value();
}

TEST(Keypair, KnownSecretGivesItsAddressTextAndBytes) {
  const Keypair key = Rfc8032Key();
  EXPECT_EQ(key.address().to_hex(), kAddressHex);
  EXPECT_EQ(key.to_encoded(), kEncoded);
  EXPECT_EQ(HexEncode(key.to_secret_key()), kSecretHex);
  EXPECT_EQ(key.copy().address().to_hex(), kAddressHex);

  // Decoding the text must lead back to the same 32 secret bytes, not merely to a key that can be
  // built.
  auto decoded = Keypair::from_encoded(kEncoded);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().to_secret_key(), key.to_secret_key());
}

TEST(Keypair, ImportErrorsCarryTheirTexts) {
  const std::vector<std::uint8_t> short_secret(31, 7);
  EXPECT_EQ(Keypair::from_secret_key(short_secret).error().message(),
            "Key error: Invalid secret key: Invalid value was given to the function");
  // An Ed25519 secret is a seed that gets hashed, so 32 zero bytes are accepted; the 31 bytes
  // above fail on their length.
  EXPECT_TRUE(Keypair::from_secret_key(std::vector<std::uint8_t>(32, 0)).ok());

  const std::string decode_failure =
      "Key error: Failed to decode key: Invalid value was given to the function";
  // A wrong checksum kind, a wrong prefix and an empty text all end in one message, so the caller
  // can't tell them apart by it.
  for (std::string_view text : {
           // The same bytes under a Bech32m checksum, and a Bech32 text under another prefix.
           "velnprivkey1qzwkrvvaal745c96s390fyhv9nzygjw9d9any6gewqa6cqcu4elkq9t5uhd",
           "velnpubkey1qzwkrvvaal745c96s390fyhv9nzygjw9d9any6gewqa6cqcu4elkqcq09gc",
           "",
       }) {
    EXPECT_EQ(Keypair::from_encoded(text).error().message(), decode_failure) << text;
  }
}

TEST(Keypair, MnemonicIgnoresSpacingAndReportsTheFirstFault) {
  auto key = Keypair::from_mnemonic(kPhrase);
  ASSERT_TRUE(key.ok());
  // Leading, doubled and trailing blanks, a tab and a newline all count as plain word separators.
  auto spaced = Keypair::from_mnemonic("  abandon  abandon abandon abandon abandon abandon abandon "
                                       "abandon abandon abandon abandon\tabout \n");
  ASSERT_TRUE(spaced.ok());
  EXPECT_EQ(spaced.value().address(), key.value().address());

  struct Case {
    std::string_view phrase;
    std::string_view reason;
  };
  // Word positions count from 0, so the fourth word gives InvalidWord(3). That phrase has only
  // five words, which shows that an unknown word is reported ahead of a bad word count. The
  // capital A shows that case matters.
  for (const Case& c : {
           Case{"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                "abandon abandon",
                "InvalidChecksum"},
           Case{"abandon abandon abandon zzzz abandon", "InvalidWord(3)"},
           Case{"Abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                "abandon about",
                "InvalidWord(0)"},
           Case{"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                "abandon",
                "InvalidWordLength(11)"},
       }) {
    EXPECT_EQ(Keypair::from_mnemonic(c.phrase).error().message(),
              "Key error: Invalid mnemonic: " + std::string(c.reason))
        << c.phrase;
  }
}

TEST(Keypair, GeneratedKeysDiffer) {
  EXPECT_NE(Keypair::generate().address(), Keypair::generate().address());
  EXPECT_EQ(Keypair::generate().to_secret_key().size(), 32u);
}

TEST(Keypair, SigningIsDeterministicAndCarriesThePublicKey) {
  const Keypair key = Rfc8032Key();
  const types::TransactionData data = types::TransactionData::create(
      types::TransactionKind{}, types::VelnAddress{}, {});
  const types::SignedTransaction first = key.sign_transaction(data);
  // Ed25519 derives its nonce from the key and the message, so signing the same data twice must
  // give equal transactions.
  EXPECT_EQ(first, key.sign_transaction(data));

  const auto& signatures = first.data.transaction().tx_signatures;
  ASSERT_EQ(signatures.size(), 1u);
  // signature() returns a pointer, and the next check reads through it.
  ASSERT_NE(signatures[0].signature(), nullptr);
  EXPECT_EQ(HexEncode(signatures[0].signature()->public_key_bytes()), kPublicHex);
  EXPECT_EQ(first.data.transaction().intent_message.value, data);
}

}  // namespace
}  // namespace veln::sdk::keypair
