// Key pairs, signatures and the signed transaction: RFC 8032 TEST 1, the TransferCoin example
// signed and checked against PyNaCl (transaction_oracle.py), the Bech32 text against the reference
// BIP-173/BIP-350 algorithm, the refusals with their texts, and the byte forms of signatures.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/encoding/bech32.h"
#include "tests/types/sample_transactions.h"
#include "tests/types/transaction_vectors.inc"
#include "types/bcs/encode.h"
#include "types/crypto/key_pair.h"
#include "types/debug/writer.h"
#include "types/form/text_sink.h"
#include "types/multisig/generic_signature.h"
#include "types/transaction/decode.h"
#include "types/transaction/signed_transaction.h"

namespace veln::types {
namespace {

using testing::FromHex;
using testing::SampleTransaction;
using testing::ToHex;

// One text stands for many causes, among them a wrong key length, a bad checksum and an unknown
// signature flag, so these tests cannot tell the causes apart by message.
constexpr const char kInvalidValue[] = "Invalid value was given to the function";
constexpr const char kRfcTest1Public[] =
    "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// Ed25519 signature of the empty message, 64 bytes.
constexpr const char kRfcTest1EmptySignature[] =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b"
    "46bd25bf5f0595bbe24655141438e7a100b";

class RfcKey : public ::testing::Test {
 protected:
  // The secret comes from a test data file; without it the tests of this fixture are skipped, not
  // failed.
  void SetUp() override {
    if (std::string(kRfcTest1Secret).empty()) {
      GTEST_SKIP() << "ed25519/rfc8032.json not found under ../shared/testdata";
    }
  }
  static VelnKeyPair Key() {
    // from_bytes expects a flag byte before the secret, and 00 is the one for Ed25519.
    std::vector<std::uint8_t> bytes = FromHex(std::string("00") + kRfcTest1Secret);
    return VelnKeyPair::from_bytes(bytes).value();
  }
};

TEST_F(RfcKey, DerivesThePublicKeyAndSignsLikeRfc8032) {
  const VelnKeyPair key = Key();
  EXPECT_EQ(ToHex(key.public_key().bytes()), kRfcTest1Public);
  const Signature signature = key.sign({});
  EXPECT_EQ(ToHex(signature.signature_bytes()), kRfcTest1EmptySignature);
  EXPECT_EQ(ToHex(signature.public_key_bytes()), kRfcTest1Public);
  EXPECT_EQ(signature.as_bytes()[0], 0x00);
}

TEST_F(RfcKey, SignsTheTransferCoinExampleAsPyNaClDoes) {
  const VelnKeyPair key = Key();
  // The signature covers the intent together with the transaction, so a different intent would
  // give another signature for the same transaction.
  const IntentMessage message{Intent::veln_transaction(), SampleTransaction(9)};
  const Signature signature = Signature::new_secure(message, key);
  EXPECT_EQ(ToHex(signature.as_bytes()), kWorkedSignature);
  EXPECT_EQ(Signature::new_secure(message, key), signature);  // deterministic

  const SignedTransaction signed_tx = SignedTransactionFromData(SampleTransaction(9), {signature});
  const std::vector<std::uint8_t> bytes = bcs::Encode(signed_tx).value();
  EXPECT_EQ(ToHex(bytes), kWorkedSignedTransaction);
  // The middle three bytes, 00 00 01, are the intent as TransactionIntentBytes below encodes it.
  EXPECT_EQ(ToHex(std::span(bytes).first(5)), "0100000100");

  auto decoded = decode_signed_transaction(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  EXPECT_EQ(*decoded, signed_tx);
  // Equal values could hide a change in the wire form, so the decoded transaction is also encoded
  // again and compared byte for byte.
  EXPECT_EQ(bcs::Encode(*decoded).value(), bytes);
  ASSERT_EQ(decoded->data.transaction().tx_signatures.size(), 1u);
  EXPECT_EQ(*decoded->data.transaction().tx_signatures[0].signature(), signature);
}

TEST_F(RfcKey, Bech32Text) {
  const VelnKeyPair key = Key();
  const std::string text = key.encode().value();
  EXPECT_EQ(text, kRfcTest1Bech32);
  // 33 bytes, flag and secret, are 264 bits and take 53 characters of five bits; with the 11 of
  // the prefix, the separator 1 and 6 of checksum that makes 71.
  EXPECT_EQ(text.size(), 71u);
  EXPECT_EQ(text.substr(0, 12), "velnprivkey1");
  auto back = VelnKeyPair::decode(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(ToHex(back->to_bytes_no_flag()), kRfcTest1Secret);

  // Bech32m differs from Bech32 in its checksum constant, so this text fails the Bech32 checksum.
  auto bech32m = VelnKeyPair::decode(kRfcTest1Bech32m);
  ASSERT_FALSE(bech32m.ok());
  EXPECT_EQ(bech32m.error().message(), kInvalidValue);
}

struct KeyBytesCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::string error;
};

// The result is one byte longer than secret_length: Flagged(0x00, 96) has 97 bytes.
std::vector<std::uint8_t> Flagged(std::uint8_t flag, std::size_t secret_length) {
  std::vector<std::uint8_t> bytes(1 + secret_length, 0x07);
  bytes[0] = flag;
  return bytes;
}

// The flag cases carry a secret of the right length and the length cases the right flag, so each
// of these inputs has one fault. Flags 1 and 2 get a text of their own, apart from flags such as
// 5.
TEST(VelnKeyPair, FromBytesRefusals) {
  for (const KeyBytesCase& c : std::vector<KeyBytesCase>{
           {"empty", {}, "Invalid length"},
           {"flag 1", Flagged(0x01, 32), "Invalid flag byte"},
           {"flag 2", Flagged(0x02, 32), "Invalid flag byte"},
           {"flag 5", Flagged(0x05, 32), "Invalid bytes"},
           {"flag 0xff", Flagged(0xFF, 32), "Invalid bytes"},
           {"flag only", Flagged(0x00, 0), kInvalidValue},
           {"31 bytes", Flagged(0x00, 31), kInvalidValue},
           {"33 bytes", Flagged(0x00, 33), kInvalidValue}}) {
    auto key = VelnKeyPair::from_bytes(c.bytes);
    ASSERT_FALSE(key.ok()) << c.name;
    EXPECT_EQ(key.error().message(), c.error) << c.name;
    // The same bytes as text: the byte-form errors pass through decode unchanged.
    if (!c.bytes.empty()) {
      // Prefix and checksum are right here, so it is the bytes inside that get refused.
      auto decoded = VelnKeyPair::decode(Bech32Encode("velnprivkey", c.bytes).value());
      ASSERT_FALSE(decoded.ok()) << c.name;
      EXPECT_EQ(decoded.error().message(), c.error) << c.name;
    }
  }
}

TEST(VelnKeyPair, TextRefusals) {
  const std::string good = Bech32Encode("velnprivkey", Flagged(0x00, 32)).value();
  std::string flipped = good;
  // Picks a letter that differs from the last one, so the text surely changes and its checksum no
  // longer holds.
  flipped.back() = flipped.back() == 'q' ? 'p' : 'q';
  // In order: no text, a prefix without data, a broken checksum, another prefix, and a text one
  // character short of 71.
  for (const std::string& text :
       {std::string(""), std::string("velnprivkey1"), flipped,
        Bech32Encode("velnpubkey", Flagged(0x00, 32)).value(), good.substr(0, 70)}) {
    auto key = VelnKeyPair::decode(text);
    ASSERT_FALSE(key.ok()) << text;
    EXPECT_EQ(key.error().message(), kInvalidValue) << text;
  }
  EXPECT_TRUE(VelnKeyPair::decode(good).ok());
}

// Holds when a const value can be written by at least one of the debug writer, the Python form or
// a stream.
template <class T>
concept Printable = requires(const T& value, debug::Writer& out, form::TextSink& sink,
                             std::ostream& os) {
  requires(requires { value.WriteDebug(out); } || requires { value.WriteForm(sink); } ||
           requires { os << value; });
};

// The three static asserts are checked when the test is compiled, so giving the key a print
// function or a copy constructor stops the build.
TEST(VelnKeyPair, SecretIsWipedAndNeverPrinted) {
  static_assert(!Printable<VelnKeyPair>);
  static_assert(!std::is_copy_constructible_v<VelnKeyPair>);
  static_assert(std::is_same_v<decltype(std::declval<VelnKeyPair>().to_bytes_no_flag()), SecureBytes>);
  const VelnKeyPair key = VelnKeyPair::from_bytes(Flagged(0x00, 32)).value();
  EXPECT_EQ(key.to_bytes_no_flag(), SecureBytes(32, 0x07));
}

struct SignatureBytesCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty: accepted
};

// An accepted signature is 97 bytes: one flag byte, 64 of signature and 32 of public key.
TEST(GenericSignature, FromBytes) {
  for (const SignatureBytesCase& c : std::vector<SignatureBytesCase>{
           {"empty", {}, "Expected input of length at least 0"},
           {"96 bytes", Flagged(0x00, 95), "Invalid signature was given to the function"},
           {"98 bytes", Flagged(0x00, 97), "Invalid signature was given to the function"},
           {"97 bytes", Flagged(0x00, 96), ""},
           {"BLS flag", Flagged(0x01, 96), kInvalidValue},
           {"multisig flag, not a multisig", Flagged(0x02, 96), kInvalidValue},
           {"multisig flag only", {0x02}, kInvalidValue},
           {"unknown flag", Flagged(0x03, 96), kInvalidValue}}) {
    auto signature = GenericSignature::from_bytes(c.bytes);
    if (c.error.empty()) {
      ASSERT_TRUE(signature.ok()) << c.name;
      EXPECT_EQ(std::vector<std::uint8_t>(signature->as_bytes().begin(), signature->as_bytes().end()),
                c.bytes);
      // The encoding puts the length in front, and 97 is 0x61, which fits one byte; hence 98 in
      // all.
      EXPECT_EQ(bcs::Encode(*signature).value()[0], 0x61);
      EXPECT_EQ(bcs::Encode(*signature).value().size(), 98u);
    } else {
      ASSERT_FALSE(signature.ok()) << c.name;
      EXPECT_EQ(signature.error().message(), c.error) << c.name;
    }
  }
}

TEST(Intent, TransactionIntentBytes) {
  EXPECT_EQ(ToHex(bcs::Encode(Intent::veln_transaction()).value()), "000001");
}

TEST(SignedTransaction, FromDataKeepsSignatureOrder) {
  const VelnKeyPair a = VelnKeyPair::from_bytes(Flagged(0x00, 32)).value();
  // One key signs two different messages, so the signatures differ and a swap would show. Neither
  // signs the sample transaction, and building the signed transaction does not object.
  const Signature first = a.sign(std::vector<std::uint8_t>{1});
  const Signature second = a.sign(std::vector<std::uint8_t>{2});
  const SignedTransaction signed_tx = SignedTransactionFromData(SampleTransaction(8), {first, second});
  const auto& signatures = signed_tx.data.transaction().tx_signatures;
  ASSERT_EQ(signatures.size(), 2u);
  EXPECT_EQ(*signatures[0].signature(), first);
  EXPECT_EQ(*signatures[1].signature(), second);
  EXPECT_EQ(signed_tx.data.transaction().intent_message.intent, Intent::veln_transaction());
}

}  // namespace
}  // namespace veln::types
