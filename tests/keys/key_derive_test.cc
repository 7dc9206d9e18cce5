// Key derivation end to end: phrases of every length against python3-mnemonic, SLIP-10 in Python
// and PyNaCl; path validation; and the texts of every refusal.
#include "keys/key_derive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/keys/oracle_client.h"

namespace veln::keys {
namespace {

using testing::Hex;
using testing::HexOfText;

// Combined with an index by OR, this bit marks a level as hardened: H | 44 is 44', and H alone is
// 0'.
constexpr std::uint32_t H = kHardened;
const DerivationPath kDefaultPath = {H | 44, H | 784, H, H, H};

// Keys are generated first, their phrases go to the oracle in one batch, and the answers are
// compared with both the generated key and the key recovered from the phrase.
TEST(KeyDerive, GeneratedPhrasesGiveTheKeysAnIndependentComputationGives) {
  // The missing length stands for the default, which the word counts below expect to be 12.
  const std::vector<std::optional<std::string_view>> lengths = {std::nullopt, "word12", "word15",
                                                                "word18",     "word21", "word24"};
  std::vector<GeneratedKey> generated;
  std::vector<testing::OracleRow> requests;
  for (const auto& length : lengths) {
    auto key = GenerateNewKey(SignatureScheme::kEd25519, std::nullopt, length);
    ASSERT_TRUE(key.ok()) << key.error().message();
    // The phrase is read before the key is moved away on the next line. Both vectors grow
    // together, so rows[i] answers for generated[i].
    requests.push_back({"mnemonic-key", HexOfText(AsText(key->phrase))});
    generated.push_back(std::move(key).value());
  }
  VELN_RUN_ORACLE(rows, requests);

  const std::vector<std::size_t> words = {12, 12, 15, 18, 21, 24};
  for (std::size_t i = 0; i < generated.size(); ++i) {
    const GeneratedKey& key = generated[i];
    const std::string phrase(AsText(key.phrase));
    SCOPED_TRACE(phrase);
    // The count of spaces plus one equals the word count only because a generated phrase has
    // single spaces and none at its ends.
    EXPECT_EQ(static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1,
              words[i]);
    EXPECT_EQ(key.scheme, SignatureScheme::kEd25519);
    // rows: seed, key, chain code, public key, address
    EXPECT_EQ(Hex(key.key_pair.to_bytes_no_flag()), rows[i][1]);
    EXPECT_EQ(Hex(key.key_pair.public_key().bytes()), rows[i][3]);
    EXPECT_EQ(Hex(key.address.bytes()), rows[i][4]);

    // The added spaces and newline must not change the key, as the phrase is normalised before
    // use.
    const auto from_phrase = KeyPairFromMnemonic("  " + phrase + "\n");
    ASSERT_TRUE(from_phrase.ok()) << from_phrase.error().message();
    EXPECT_EQ(Hex(from_phrase->key_pair.to_bytes_no_flag()), rows[i][1]);
    EXPECT_EQ(Hex(from_phrase->address.bytes()), rows[i][4]);
  }
}

TEST(KeyDerive, FixedPhraseAndCompatibilityFormsMatchPythonMnemonic) {
  const std::string phrase =
      "legal winner thank year wave sausage worth useful legal winner thank yellow";
  // The five escapes are the fullwidth letters of "legal", and substr(5) goes on from the space
  // after that word. Compatibility normalisation turns them back into plain letters.
  const std::string fullwidth_first = "\uff4c\uff45\uff47\uff41\uff4c" + phrase.substr(5);
  VELN_RUN_ORACLE(rows,
                  (std::vector<testing::OracleRow>{{"mnemonic-key", HexOfText(phrase)},
                                                   {"mnemonic-key", HexOfText(fullwidth_first)}}));
  for (const std::string& text : {phrase, fullwidth_first}) {
    const auto key = KeyPairFromMnemonic(text);
    ASSERT_TRUE(key.ok()) << key.error().message();
    EXPECT_EQ(Hex(key->key_pair.to_bytes_no_flag()), rows[0][1]);
    EXPECT_EQ(Hex(key->address.bytes()), rows[0][4]);
  }
  // The oracle must also treat the two spellings as one phrase; that is why both keys could be
  // compared with row 0 above.
  EXPECT_EQ(rows[1], rows[0]);
}

TEST(KeyDerive, MnemonicRefusalTexts) {
  const std::string valid =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "about";
  // Each case breaks the valid phrase in one way. Four words with their spaces take 32 characters,
  // so substr(31) resumes at the space before the fifth word and the bad word gets the zero-based
  // index 3. Dropping the first eight characters leaves 11 words. Changing "about" to "abandon"
  // keeps 12 known words, so only the checksum fails.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Abandon" + valid.substr(7), "Invalid mnemonic: InvalidWord(0)"},
      {"abandon abandon abandon zzz" + valid.substr(31), "Invalid mnemonic: InvalidWord(3)"},
      {valid.substr(8), "Invalid mnemonic: InvalidWordLength(11)"},
      {valid.substr(0, valid.size() - 5) + "abandon", "Invalid mnemonic: InvalidChecksum"},
  };
  for (const auto& [phrase, text] : cases) {
    const auto key = KeyPairFromMnemonic(phrase);
    ASSERT_FALSE(key.ok()) << phrase;
    EXPECT_EQ(key.error().message(), text);
  }
}

TEST(KeyDerive, SamePhraseGivesSameKey) {
  const auto generated = GenerateNewKey(SignatureScheme::kEd25519, std::nullopt, std::nullopt);
  ASSERT_TRUE(generated.ok());
  std::string doubled(AsText(generated->phrase));
  // Only the first gap is doubled, which is enough to tell splitting on runs of whitespace from
  // splitting on single spaces.
  doubled.replace(doubled.find(' '), 1, "  ");
  const auto a = KeyPairFromMnemonic(AsText(generated->phrase));
  const auto b = KeyPairFromMnemonic(doubled);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->address, generated->address);
  EXPECT_EQ(b->address, generated->address);
  EXPECT_EQ(Hex(b->key_pair.to_bytes_no_flag()), Hex(generated->key_pair.to_bytes_no_flag()));
}

TEST(KeyDerive, GenerateNewKeyRefusalTexts) {
  // 13 is not a phrase length, and "Word12" shows that the text is matched with its case.
  EXPECT_EQ(GenerateNewKey(SignatureScheme::kEd25519, std::nullopt, "word13").error().message(),
            "Invalid word length");
  EXPECT_EQ(GenerateNewKey(SignatureScheme::kEd25519, std::nullopt, "Word12").error().message(),
            "Invalid word length");
  EXPECT_EQ(
      GenerateNewKey(SignatureScheme::kBls12381, std::nullopt, std::nullopt).error().message(),
      "Failed to generate keypair: UnsupportedFeatureError { error: \"key derivation not "
      "supported BLS12381\" }");
  // The path has four levels where five are needed, and the valid "word24" makes sure that the
  // path is what gets refused.
  EXPECT_EQ(
      GenerateNewKey(SignatureScheme::kEd25519, DerivationPath{H | 44, H | 784, H, H}, "word24")
          .error()
          .message(),
      "Failed to generate keypair: SignatureKeyGenError(\"Invalid path\")");
}

TEST(KeyDerive, GenerateNewKeyUsesTheGivenPath) {
  // Levels three and five differ from the default path, so a key derived from the default would
  // not match the oracle's row.
  const DerivationPath path = {H | 44, H | 784, H | 1, H, H | 7};
  const auto key = GenerateNewKey(SignatureScheme::kEd25519, path, "word15");
  ASSERT_TRUE(key.ok()) << key.error().message();
  // The path goes to the oracle as text in a third field; the requests above leave it out when the
  // default path is meant.
  VELN_RUN_ORACLE(rows,
                  (std::vector<testing::OracleRow>{{"mnemonic-key", HexOfText(AsText(key->phrase)),
                                                    HexOfText("m/44'/784'/1'/0'/7'")}}));
  EXPECT_EQ(Hex(key->key_pair.to_bytes_no_flag()), rows[0][1]);
  EXPECT_EQ(Hex(key->address.bytes()), rows[0][4]);
}

struct PathCase {
  const char* text;
  bool accepted;
};

TEST(ValidatePath, AcceptsFiveHardenedLevelsUnder44And784) {
  // 2147483647 is 2^31 - 1, the largest index that leaves the hardened bit free. The refused cases
  // drop one or more hardened marks, change 44 or 784, or have too few or too many levels.
  const std::vector<PathCase> cases = {
      {"m/44'/784'/0'/0'/0'", true},
      {"m/44'/784'/1'/0'/7'", true},
      {"m/44'/784'/2147483647'/2147483647'/2147483647'", true},
      {"m/44'/784'/0'/0/0", false},
      {"m/44'/784'/0'/0'/0", false},
      {"m/44'/784'/0'/0'", false},
      {"m/44'/784'/0'/0'/0'/0'", false},
      {"m/44/784'/0'/0'/0'", false},
      {"m/44'/784/0'/0'/0'", false},
      {"m/45'/784'/0'/0'/0'", false},
      {"m/44'/785'/0'/0'/0'", false},
      {"m", false},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<DerivationPath> path = ParseDerivationPath(c.text);
    // Every text here has to parse, so a refusal below comes from ValidatePath and not from the
    // parser.
    ASSERT_TRUE(path);
    const auto validated = ValidatePath(SignatureScheme::kEd25519, path);
    ASSERT_EQ(validated.ok(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(*validated, *path);
    } else {
      EXPECT_EQ(validated.error().debug_string(), "SignatureKeyGenError(\"Invalid path\")");
    }
  }
}

TEST(ValidatePath, DefaultsAndSchemes) {
  EXPECT_EQ(DefaultPathText(), "m/44'/784'/0'/0'/0'");
  // The same path in raw numbers: 44 is 0x2C and 784 is 0x310, each with the top bit set.
  EXPECT_EQ(kDefaultPath,
            (DerivationPath{0x8000002C, 0x80000310, 0x80000000, 0x80000000, 0x80000000}));
  EXPECT_EQ(*ValidatePath(SignatureScheme::kEd25519, std::nullopt), kDefaultPath);
  for (const auto& [scheme, text] : {std::pair{SignatureScheme::kBls12381, "BLS12381"},
                                     std::pair{SignatureScheme::kMultiSig, "MultiSig"}}) {
    // The scheme error must appear without a path and with a valid one, so no choice of path can
    // hide it.
    for (const auto& path : {std::optional<DerivationPath>(), std::optional(kDefaultPath)}) {
      const auto validated = ValidatePath(scheme, path);
      ASSERT_FALSE(validated.ok());
      EXPECT_EQ(validated.error().debug_string(),
                std::string("UnsupportedFeatureError { error: \"key derivation not supported ") +
                    text + "\" }");
      const std::vector<std::uint8_t> seed(64, 1);
      // Deriving has to report the same error as validating, so the two functions must stay in
      // step.
      EXPECT_EQ(DeriveKeyPairFromPath(seed, path, scheme).error(), validated.error());
    }
  }
}

TEST(ParseDerivationPath, Texts) {
  // "m" alone is an empty path and not a parse failure; ValidatePath is what turns it down.
  EXPECT_EQ(ParseDerivationPath("m"), DerivationPath{});
  // Unhardened levels are accepted at this stage, because the parser checks only the form of the
  // text.
  EXPECT_EQ(ParseDerivationPath("m/0/1'/2147483647'"), (DerivationPath{0, H | 1, H | 2147483647}));
  // 2147483648' is refused because its index already needs the bit that marks hardening, and
  // 4294967296 is 2^32, too large for a 32-bit level. Signs, spaces, empty levels and a second
  // quote mark are refused as well.
  for (const char* bad : {"", "M/1'", "44'/784'", "m/", "m//1'", "m/1''", "m/'", "m/-1'", "m/+1'",
                          "m/1h", "m/2147483648'", "m/4294967296", "m/1'/", "mm/1'", "m/ 1'"}) {
    EXPECT_EQ(ParseDerivationPath(bad), std::nullopt) << bad;
  }
}

TEST(DeriveKeyPairFromPath, RefusesAnInvalidPathBeforeDeriving) {
  const std::vector<std::uint8_t> seed(64, 7);
  // Only the last level lacks the hardened bit, so a check of the length or of the first two
  // levels alone would let this path through.
  const auto derived = DeriveKeyPairFromPath(seed, DerivationPath{H | 44, H | 784, H, H, 0},
                                             SignatureScheme::kEd25519);
  ASSERT_FALSE(derived.ok());
  EXPECT_EQ(derived.error().debug_string(), "SignatureKeyGenError(\"Invalid path\")");
}

TEST(KeyDeriveError, DebugTextQuotesWithEscapes) {
  // The message holds a quote, a backslash and a newline, the three characters whose escaped form
  // is expected below.
  const KeyDeriveError error{KeyDeriveError::Kind::kSignatureKeyGenError, "a \"b\" \\ c\n"};
  EXPECT_EQ(error.debug_string(), "SignatureKeyGenError(\"a \\\"b\\\" \\\\ c\\n\")");
}

TEST(DerivedKeyPair, SecretsOfThirtyTwoBytesOnly) {
  using types::VelnKeyPair;
  // 31 and 33 lie on either side of the one accepted length, so neither cutting nor padding a
  // secret is allowed.
  EXPECT_EQ(VelnKeyPair::from_secret(std::vector<std::uint8_t>(31)).error().message(),
            "Invalid value was given to the function");
  EXPECT_EQ(VelnKeyPair::from_secret(std::vector<std::uint8_t>(33)).error().message(),
            "Invalid value was given to the function");
  const auto zero = VelnKeyPair::from_secret(std::vector<std::uint8_t>(32));
  ASSERT_TRUE(zero.ok());
  // The Ed25519 public key of the all-zero secret (as PyNaCl computes it).
  EXPECT_EQ(Hex(zero->public_key().bytes()),
            "3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29");
}

}  // namespace
}  // namespace veln::keys
