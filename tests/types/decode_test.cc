// Decoding caller-supplied transaction bytes: every check and text, in the order the reader meets
// them; every kind round-trips, refuses a trailing byte and fails cleanly when cut at any byte;
// and a fixed-seed loop of mutated inputs (run under the sanitizers by `make sanitize`).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/types/sample_transactions.h"
#include "types/bcs/encode.h"
#include "types/crypto/key_pair.h"
#include "types/transaction/decode.h"

namespace veln::types {
namespace {

using testing::FromHex;
using testing::SampleTransaction;
using testing::ToHex;

// Kind tags run from 0 to 26. The same bound appears in the decoder's text for tag 27, so a new
// kind changes this constant, that text and the kind_27 case together.
constexpr std::size_t kKinds = 27;
constexpr const char kEnd[] = "unexpected end of input";

// A constant key, one flag byte 0 and then 32 bytes of 7, so the signing key is the same in every
// run.
VelnKeyPair Signer() {
  std::vector<std::uint8_t> bytes(33, 0x07);
  bytes[0] = 0x00;
  return VelnKeyPair::from_bytes(bytes).value();
}

std::vector<std::uint8_t> DataBytes(std::size_t tag) {
  return bcs::Encode(SampleTransaction(tag)).value();
}

// The signature covers the data together with its transaction intent, and the envelope is then
// built from the same data with that one signature.
std::vector<std::uint8_t> SignedBytes(std::size_t tag) {
  const TransactionData data = SampleTransaction(tag);
  const Signature signature =
      Signature::new_secure(IntentMessage{Intent::veln_transaction(), data}, Signer());
  return bcs::Encode(SignedTransactionFromData(data, {signature})).value();
}

// Returns the empty string when the bytes decode, which is how the tables below express an
// expected success.
std::string DataError(const std::string& hex) {
  auto decoded = decode_transaction_data(FromHex(hex));
  return decoded.ok() ? "" : decoded.error().message();
}

std::string SignedError(const std::string& hex) {
  auto decoded = decode_signed_transaction(FromHex(hex));
  return decoded.ok() ? "" : decoded.error().message();
}

// Takes the hex of one byte and a count of bytes: Repeat("44", 32) gives 64 digits.
std::string Repeat(const std::string& byte, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += byte;
  return out;
}

// The hex of the sample TransactionData of `tag` with `hex_offset` characters replaced.
std::string Patched(std::size_t tag, std::size_t byte_offset, const std::string& replacement,
                    std::size_t replaced_bytes) {
  // Offsets and lengths are given in bytes and doubled to count hex digits. The replacement may
  // differ in length from what it replaces: the relative URL case puts 4 bytes in place of 30, the
  // old length byte and 29 characters.
  std::string hex = ToHex(DataBytes(tag));
  return hex.replace(2 * byte_offset, 2 * replaced_bytes, replacement);
}

// The parameter is the kind tag, so each test below runs once for every sample transaction.
class EveryKind : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryKind, RoundTripsBothWays) {
  const std::vector<std::uint8_t> data = DataBytes(GetParam());
  auto decoded_data = decode_transaction_data(data);
  ASSERT_TRUE(decoded_data.ok()) << decoded_data.error().message();
  EXPECT_EQ(bcs::Encode(*decoded_data).value(), data);

  const std::vector<std::uint8_t> signed_bytes = SignedBytes(GetParam());
  auto decoded_signed = decode_signed_transaction(signed_bytes);
  ASSERT_TRUE(decoded_signed.ok()) << decoded_signed.error().message();
  EXPECT_EQ(bcs::Encode(*decoded_signed).value(), signed_bytes);
  // The signed envelope must yield the same data as the bare form, not just bytes that encode back
  // unchanged.
  EXPECT_EQ(decoded_signed->data.transaction().intent_message.value, *decoded_data);
}

TEST_P(EveryKind, TrailingByteIsRemainingInput) {
  for (std::vector<std::uint8_t> bytes : {DataBytes(GetParam()), SignedBytes(GetParam())}) {
    bytes.push_back(0x00);
    // The first byte tells the forms apart: the signed form starts with its transaction count, 01,
    // and bare data with its version, 00.
    const bool signed_form = bytes[0] == 0x01;
    auto error = signed_form ? decode_signed_transaction(bytes).error().message()
                             : decode_transaction_data(bytes).error().message();
    EXPECT_EQ(error, "remaining input");
  }
}

// Lengths stop one short of the full size, so each input is a strict prefix of valid bytes. The
// single expected text means that no other check may fire on a prefix, and that a missing part is
// never taken for an empty one.
TEST_P(EveryKind, EveryTruncationIsUnexpectedEnd) {
  const std::vector<std::uint8_t> data = DataBytes(GetParam());
  for (std::size_t length = 0; length < data.size(); ++length) {
    auto decoded = decode_transaction_data(std::span(data).first(length));
    ASSERT_FALSE(decoded.ok()) << length;
    EXPECT_EQ(decoded.error().message(), kEnd) << "cut at " << length;
  }
  const std::vector<std::uint8_t> signed_bytes = SignedBytes(GetParam());
  for (std::size_t length = 0; length < signed_bytes.size(); ++length) {
    auto decoded = decode_signed_transaction(std::span(signed_bytes).first(length));
    ASSERT_FALSE(decoded.ok()) << length;
    EXPECT_EQ(decoded.error().message(), kEnd) << "cut at " << length;
  }
}

TEST_P(EveryKind, MutatedInputsNeverEscapeAsPartialRecords) {
  // The engine is seeded with the kind tag and its output sequence is fixed by the C++ standard,
  // so a failing round can be repeated exactly.
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  const std::vector<std::uint8_t> originals[] = {DataBytes(GetParam()), SignedBytes(GetParam())};
  for (int round = 0; round < 400; ++round) {
    // Even rounds mutate the bare data and odd rounds the signed form. The choice of decoder at
    // the end of the loop uses the same parity and must stay in step with this line.
    std::vector<std::uint8_t> bytes = originals[round % 2];
    const int edits = 1 + static_cast<int>(random() % 4);
    // One to four edits are made. An erase can shorten the input, and the emptiness test keeps the
    // modulo below from dividing by zero.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = random() % bytes.size();
      // The edits overwrite a byte, flip one bit, insert a byte or remove one. The last two shift
      // everything after them, so length prefixes and tags land on unrelated bytes.
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
        case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 2: bytes.insert(bytes.begin() + at, static_cast<std::uint8_t>(random())); break;
        default: bytes.erase(bytes.begin() + at); break;
      }
    }
    // Whatever decodes encodes to bytes that decode to the same record again (the input itself
    // except where a manifest URL was not in its serialised form).
    auto check = [](auto decode, const std::vector<std::uint8_t>& input) {
      // Either outcome is accepted, since a mutation may touch only a plain value such as an
      // amount. A refusal must carry a text, and a success must survive another encoding and
      // decoding.
      auto decoded = decode(input);
      if (!decoded.ok()) {
        EXPECT_FALSE(decoded.error().message().empty());
        return;
      }
      auto again = decode(bcs::Encode(*decoded).value());
      ASSERT_TRUE(again.ok()) << again.error().message();
      // Records are compared instead of bytes, because a URL that was rewritten while decoding
      // encodes differently from the input.
      EXPECT_EQ(*again, *decoded);
    };
    if (round % 2 == 0) {
      check(decode_transaction_data, bytes);
    } else {
      check(decode_signed_transaction, bytes);
    }
  }
}

// Range leaves out its end, so the tags are 0 to 26.
INSTANTIATE_TEST_SUITE_P(Decode, EveryKind, ::testing::Range<std::size_t>(0, kKinds));

// The name becomes part of the test's name, so it must be unique within its table and use only
// letters, digits and underscores.
struct DecodeCase {
  const char* name;
  std::string hex;
  std::string error;  // empty: decodes
};

// Many offsets below start with "2 +" to skip the version and kind bytes before the payload. In
// digest_length_33_short the TransferCoin sample is cut to 75 bytes, which leaves exactly 32 after
// the length at 42; declaring 33 (hex 21) then runs out of input instead of reporting a bad
// length.
class TransactionDataChecks : public ::testing::TestWithParam<DecodeCase> {};

// In the variable-length integers, 80 00 spends two bytes on zero and is not minimal, and a fifth
// byte of 1f needs bit 32. Lengths stop at 2^31 - 1: ffffffff07 is that maximum and fails only for
// lack of input, while 8080808008 is 2^31 and is refused as too long.
TEST_P(TransactionDataChecks, Text) { EXPECT_EQ(DataError(GetParam().hex), GetParam().error); }

// The end of a minimal transaction: a 32-byte sender and a zero option tag for absent gas. Cases
// that should decode, or fail only on an earlier field, append it to be complete.
const std::string kSenderAndNoGas = Repeat("44", 32) + "00";
// 27 is 1b in hex, the first tag past the last kind; the kind_26 case shows that 1a with the same
// remainder decodes.
const std::string kInvalidKind27 = "invalid value: integer `27`, expected variant index 0 <= i < 27";

// Offsets in the sample TransferCoin bytes: the coin digest's length at 42, the amount's option
// tag at 75.
INSTANTIATE_TEST_SUITE_P(
    Decode, TransactionDataChecks,
    ::testing::Values(
        DecodeCase{"empty", "", kEnd},
        DecodeCase{"version_1", "01", "invalid value: integer `1`, expected variant index 0 <= i < 1"},
        DecodeCase{"kind_26", "001a" + Repeat("67", 32) + kSenderAndNoGas, ""},
        DecodeCase{"kind_27", "001b" + Repeat("67", 32) + kSenderAndNoGas, kInvalidKind27},
        DecodeCase{"kind_not_minimal", "008000", "ULEB128 encoding was not minimal in size"},
        DecodeCase{"kind_above_32_bits", "00ffffffff1f",
                   "ULEB128-encoded integer did not fit in the target size"},
        DecodeCase{"kind_fifth_byte_continues", "00ffffffff8f01",
                   "ULEB128-encoded integer did not fit in the target size"},
        DecodeCase{"digest_length_31", Patched(9, 42, "1f", 1), "invalid length 31, expected an byte array of size 32"},
        DecodeCase{"digest_length_33_short", ToHex(DataBytes(9)).substr(0, 2 * 75).replace(84, 2, "21"), kEnd},
        DecodeCase{"option_tag_2", Patched(9, 75, "02", 1), "expected option type"},
        DecodeCase{"sequence_too_long", "0008" + Repeat("00", 8) + Repeat("44", 32) + "8080808008",
                   "exceeded max sequence length: 2147483648"},
        DecodeCase{"largest_sequence_on_short_input",
                   "0008" + Repeat("00", 8) + Repeat("44", 32) + "ffffffff07" + Repeat("55", 40), kEnd},
        DecodeCase{"byte_string_longer_than_input", "0004" "ffffffff07" "0102", kEnd},
        DecodeCase{"object_type_4", "0000" "01" "04", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        DecodeCase{"owner_3", "0000" "01" "01" + Repeat("00", 8) + "20" + Repeat("0a", 32) + "03",
                   "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        DecodeCase{"genesis_contents_shorter_than_id",
                   "0000" "01" "01" + Repeat("00", 8) + "1f" + Repeat("0a", 31) + "02" "20" +
                       Repeat("0c", 32) + kSenderAndNoGas,
                   "object contents shorter than the 32-byte object ID"},
        DecodeCase{"previous_transaction_length",
                   "0000" "01" "01" + Repeat("00", 8) + "20" + Repeat("0a", 32) + "02" "10" + Repeat("0c", 16),
                   "invalid length 16, expected an byte array of size 32"},
        DecodeCase{"prologue_sub_dag_option", "0001" + Repeat("00", 16) + "05", "expected option type"},
        DecodeCase{"prologue_digest_length",
                   "0001" + Repeat("00", 16) + "00" + Repeat("00", 8) + "00",
                   "invalid length 0, expected an byte array of size 32"},
        DecodeCase{"validator_metadata_option", "0007" "00" "00" "03", "expected option type"},
        DecodeCase{"manifest_version_1", Patched(14, 2, "01", 1),
                   "invalid value: integer `1`, expected variant index 0 <= i < 1"},
        DecodeCase{"metadata_version_1", Patched(14, 2 + 31, "01", 1),
                   "invalid value: integer `1`, expected variant index 0 <= i < 1"},
        DecodeCase{"checksum_length", Patched(14, 2 + 32, "1f", 1),
                   "invalid length 31, expected an byte array of size 32"},
        DecodeCase{"weights_commitment_length", Patched(14, 2 + 73, "00", 1),
                   "invalid length 0, expected an byte array of size 32"},
        DecodeCase{"manifest_relative_url", Patched(14, 3, "03616263", 30),
                   "relative URL without a base: \"abc\""},
        DecodeCase{"manifest_url_not_utf8", Patched(14, 4, "ff", 1), "malformed utf8"},
        DecodeCase{"decryption_key_length", Patched(15, 2 + 32, "21", 1),
                   "invalid length 33, expected an byte array of size 32"},
        DecodeCase{"tensor_dtype", Patched(15, 2 + 65, "01", 1), "Unsupported VelnTensor dtype: 1"},
        DecodeCase{"tensor_chunk", Patched(15, 2 + 66, "06", 1), "Invalid byte chunk size"},
        DecodeCase{"tensor_shape", Patched(15, 2 + 76, "03", 1), "Shape [3] is invalid for input of size 2"},
        DecodeCase{"submission_manifest_version", Patched(23, 2 + 32, "02", 1),
                   "invalid value: integer `2`, expected variant index 0 <= i < 1"},
        DecodeCase{"gas_digest_length", Patched(8, 2 + 8 + 32 + 1 + 40, "1f", 1),
                   "invalid length 31, expected an byte array of size 32"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransactionDataChecks, UnnormalisedUrlDecodesToTheSerialisation) {
  const std::string original = ToHex(DataBytes(14));
  // The URL's length byte is at 3 and its text starts at 4. Replacing five letters with five
  // leaves that length correct, so only the case of the scheme differs.
  const std::string upper = Patched(14, 4, ToHex(std::vector<std::uint8_t>{'H', 'T', 'T', 'P', 'S'}), 5);
  auto decoded = decode_transaction_data(FromHex(upper));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  EXPECT_EQ(ToHex(bcs::Encode(*decoded).value()), original);
  // The digest follows the normalised record, so two inputs that differ only in the spelling of
  // the URL share one digest.
  EXPECT_EQ(decoded->digest(), SampleTransaction(14).digest());
}

// The signed form around the sample SetCommissionRate data: 01, intent, data, signatures.
std::string Signed(const std::string& count, const std::string& intent, const std::string& tail) {
  // The count is hex for the number of transactions and may be empty, so that two elements can
  // follow a single 02. The intent is three bytes, in the order scope, version and app id; the
  // tail is the signature list with its own count.
  return count + intent + ToHex(DataBytes(8)) + tail;
}

// One signature of 0x61 = 97 bytes: a flag byte and 96 bytes of filler. The one_signature case
// expects it to decode, so decoding checks length and flag but does not verify the signature
// against the data.
const std::string kOneSignature = "01" "61" "00" + Repeat("ab", 96);

// Two complete transactions give the vector size error, while two declared with one present give
// the end of input, so the elements are read before their number is judged. The intent is checked
// byte by byte: 01 09 reports the scope although nothing follows it.
class SignedTransactionChecks : public ::testing::TestWithParam<DecodeCase> {};

// Scope 3 with app id 0 decodes: the intent bytes are checked only against their ranges, not for
// being the transaction intent.
TEST_P(SignedTransactionChecks, Text) { EXPECT_EQ(SignedError(GetParam().hex), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    Decode, SignedTransactionChecks,
    ::testing::Values(
        DecodeCase{"empty", "", kEnd},
        DecodeCase{"one_signature", Signed("01", "000001", kOneSignature), ""},
        DecodeCase{"no_signatures", Signed("01", "000001", "00"), ""},
        DecodeCase{"no_transactions", "00", "Expected a vec of size 1"},
        DecodeCase{"two_transactions",
                   "02" + Signed("", "000001", "00") + Signed("", "000001", "00"),
                   "Expected a vec of size 1"},
        DecodeCase{"two_declared_one_present", Signed("02", "000001", "00"), kEnd},
        DecodeCase{"scope_9", Signed("01", "090001", "00"),
                   "invalid value: 9, expected one of: 0, 1, 2, 3, 4, 5, 6, 7, 8"},
        DecodeCase{"scope_checked_first", "01" "09", "invalid value: 9, expected one of: 0, 1, 2, 3, 4, 5, 6, 7, 8"},
        DecodeCase{"version_1", Signed("01", "000101", "00"), "invalid value: 1, expected 0"},
        DecodeCase{"app_id_2", Signed("01", "000002", "00"), "invalid value: 2, expected 0 or 1"},
        DecodeCase{"scope_3", Signed("01", "030000", "00"), ""},
        DecodeCase{"signature_96_bytes", Signed("01", "000001", "01" "60" "00" + Repeat("ab", 95)),
                   "Invalid signature was given to the function"},
        DecodeCase{"signature_bls_flag", Signed("01", "000001", "01" "61" "01" + Repeat("ab", 96)),
                   "Invalid value was given to the function"},
        DecodeCase{"signature_unknown_flag", Signed("01", "000001", "01" "61" "05" + Repeat("ab", 96)),
                   "Invalid value was given to the function"},
        DecodeCase{"signature_bad_multisig", Signed("01", "000001", "01" "03" "020000"),
                   "Invalid value was given to the function"},
        DecodeCase{"signature_empty", Signed("01", "000001", "01" "00"),
                   "Expected input of length at least 0"},
        DecodeCase{"signature_cut_short", Signed("01", "000001", "01" "61" "00" + Repeat("ab", 90)), kEnd},
        DecodeCase{"trailing_after_signatures", Signed("01", "000001", "00" "00"), "remaining input"},
        DecodeCase{"data_checks_apply_inside", "01" "000001" "01", "invalid value: integer `1`, expected variant index 0 <= i < 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// One signature, bitmap 1 and a key of weight 1 that meets the threshold of 1 make a well-formed
// multisig. Its signature and key are zero-filled, which is enough because decoding does not
// verify them.
TEST(SignedTransactionChecks, MultisigSignatureRoundTrips) {
  MultiSig multisig;
  multisig.sigs = {CompressedSignature::ed25519(Ed25519SignatureBytes{})};
  multisig.bitmap = 1;
  multisig.multisig_public_key.pk_map = {{PublicKey::ed25519(Ed25519PublicKeyBytes{}), 1}};
  multisig.multisig_public_key.threshold = 1;
  const std::string form = ToHex(multisig.as_bytes());
  // The serialised size is half the number of hex digits and is written as a single length byte.
  // That is a valid variable-length integer only below 128, so a larger multisig would need a
  // longer prefix here.
  const std::string hex = Signed("01", "000001", "01" + ToHex(std::vector<std::uint8_t>{
                                                          static_cast<std::uint8_t>(form.size() / 2)}) +
                                                     form);
  auto decoded = decode_signed_transaction(FromHex(hex));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  // The bytes must be recognised as a multisig, not merely carried through to the encoder.
  ASSERT_NE(decoded->data.transaction().tx_signatures[0].multisig(), nullptr);
  EXPECT_EQ(ToHex(bcs::Encode(*decoded).value()), hex);
}

}  // namespace
}  // namespace veln::types
