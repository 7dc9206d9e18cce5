// BIP-39 phrases and seeds against python3-mnemonic, and the refusals of malformed phrases.
#include "keys/mnemonic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/keys/oracle_client.h"

namespace veln::keys {
namespace {

using testing::FromHex;
using testing::Hex;
using testing::HexOfText;

// The first word of the list eleven times, then "about", which makes the checksum hold. Twelve
// times "abandon" is used further down as the failing counterpart.
const std::string kValid12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

// Puts a space between copies but not at the ends, so callers add their own separator when they
// join pieces.
std::string Repeat(const std::string& word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? " " : "") + word;
  return out;
}

// Entropy of every phrase length: edge patterns and a counting pattern.
std::vector<std::vector<std::uint8_t>> SampleEntropies() {
  std::vector<std::vector<std::uint8_t>> out;
  // The five sizes match phrases of 12, 15, 18, 21 and 24 words. Each gets four fill patterns and
  // one counting pattern, 25 samples in all.
  for (const std::size_t bytes : {16, 20, 24, 28, 32}) {
    for (const std::uint8_t fill : {0x00, 0x7f, 0x80, 0xff}) out.emplace_back(bytes, fill);
    std::vector<std::uint8_t> counting(bytes);
    // The cast keeps the low eight bits: index 6 gives 233, and index 7 gives 270, stored as 14.
    for (std::size_t i = 0; i < bytes; ++i) counting[i] = static_cast<std::uint8_t>(i * 37 + 11);
    out.push_back(counting);
  }
  return out;
}

TEST(Mnemonic, PhrasesAndSeedsMatchPythonMnemonicForEveryLength) {
  const auto entropies = SampleEntropies();
  std::vector<testing::OracleRow> requests;
  // One request per sample in the same order, so rows[i] holds the phrase and the seed for
  // entropies[i].
  for (const auto& entropy : entropies) requests.push_back({"phrase-of", Hex(entropy)});
  VELN_RUN_ORACLE(rows, requests);

  for (std::size_t i = 0; i < entropies.size(); ++i) {
    const auto& entropy = entropies[i];
    SCOPED_TRACE(Hex(entropy));
    const SecureBytes phrase = MnemonicFromEntropy(entropy);
    EXPECT_EQ(HexOfText(AsText(phrase)), rows[i][0]);
    // Going back from the phrase to the entropy tests the reverse direction without the oracle.
    const auto recovered = MnemonicToEntropy(AsText(phrase));
    ASSERT_TRUE(recovered.ok()) << recovered.error().debug_string();
    EXPECT_EQ(Hex(*recovered), Hex(entropy));
    EXPECT_EQ(Hex(MnemonicToSeed(AsText(phrase), "")), rows[i][1]);
  }
}

TEST(Mnemonic, GeneratedPhrasesHaveTheRequestedLengthAndAreValid) {
  for (const std::size_t words : {12, 15, 18, 21, 24}) {
    const SecureBytes phrase = GenerateMnemonic(PhraseLength{words});
    const std::string text(AsText(phrase));
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1, words);
    const auto entropy = MnemonicToEntropy(text);
    ASSERT_TRUE(entropy.ok()) << text;
    // A word carries 11 bits, and one bit in 33 is checksum. Twelve words are 132 bits, 128 of
    // them entropy, which is 16 bytes; the division is exact because the word counts are multiples
    // of three.
    EXPECT_EQ(entropy->size(), words * 4 / 3);
  }
  // Two 12-word phrases from 128 random bits each will practically never match, so equal ones
  // point to a generator that repeats itself.
  EXPECT_NE(AsText(GenerateMnemonic(PhraseLength{12})), AsText(GenerateMnemonic(PhraseLength{12})));
}

// Seeds are compared for a plain passphrase, two that change under normalisation, and a phrase
// whose first letter is fullwidth. In that last case substr(8) drops "abandon " and the altered
// word takes its place.
TEST(Mnemonic, SeedNormalisesPhraseAndPassphraseLikePythonMnemonic) {
  // "TREZOR" is the passphrase of the published BIP-39 vectors; the others need NFKD.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kValid12, "TREZOR"},
      {kValid12, "caf\u00e9"},                 // precomposed: NFKD decomposes it
      {kValid12, "\uff30\uff21\uff33\uff33"},  // fullwidth letters
      {"\uff41bandon " + kValid12.substr(8), ""},
  };
  std::vector<testing::OracleRow> requests;
  for (const auto& [phrase, passphrase] : cases) {
    requests.push_back({"seed-of", HexOfText(phrase), HexOfText(passphrase)});
  }
  VELN_RUN_ORACLE(rows, requests);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Hex(MnemonicToSeed(cases[i].first, cases[i].second)), rows[i][0]) << i;
  }
  // The first case is also held to a literal, so this check does not depend on the oracle's
  // answer.
  EXPECT_EQ(Hex(MnemonicToSeed(kValid12, "TREZOR")),
            "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1"
            "c92f2cf141630c7a3c4ab7c81b2f001698e7463b04");
}

TEST(Mnemonic, WhitespaceAndCompatibilityFormsAreNormalisedCaseIsNot) {
  const auto expected = MnemonicToEntropy(kValid12);
  ASSERT_TRUE(expected.ok());
  // The variants add outer whitespace, mix spaces with a tab, use the ideographic space U+3000 as
  // a separator, and write the first word in fullwidth letters. All must give the entropy of the
  // plain phrase.
  for (const std::string& variant : {
           "  " + kValid12 + " \n",
           Repeat("abandon", 5) + "  \t " + Repeat("abandon", 6) + "\u3000about",
           "\uff41\uff42\uff41\uff4e\uff44\uff4f\uff4e " + kValid12.substr(8),  // fullwidth
       }) {
    const auto entropy = MnemonicToEntropy(variant);
    ASSERT_TRUE(entropy.ok()) << variant << ": " << entropy.error().debug_string();
    EXPECT_EQ(Hex(*entropy), Hex(*expected));
  }
}

struct RefusalCase {
  const char* name;
  std::string phrase;
  std::string debug_text;
};

// Words are looked up first, then counted, and the checksum comes last. "abandon xyzzy" has a bad
// word and a bad count, and the word is what gets reported.
TEST(Mnemonic, RefusalsNameTheKindInCheckOrder) {
  // Indexes in InvalidWord start at zero. Broken UTF-8 and a word of 100000 letters are reported
  // like any unknown word. With no words at all the lookup finds nothing wrong, so the count of 0
  // is the error. The checksum cases use known words in a valid number, which leaves only the last
  // check to fail.
  const std::vector<RefusalCase> cases = {
      {"upper-case first word", "Abandon" + kValid12.substr(7), "InvalidWord(0)"},
      {"unknown fourth word", Repeat("abandon", 3) + " notaword " + Repeat("abandon", 7) + " about",
       "InvalidWord(3)"},
      {"unknown word before a bad count", "abandon xyzzy", "InvalidWord(1)"},
      {"invalid UTF-8", "abandon \xff\xfe abandon", "InvalidWord(1)"},
      {"overlong word", "abandon " + std::string(100000, 'a'), "InvalidWord(1)"},
      {"eleven words", Repeat("abandon", 10) + " about", "InvalidWordLength(11)"},
      {"thirteen words", Repeat("abandon", 12) + " about", "InvalidWordLength(13)"},
      {"twenty-five words", Repeat("abandon", 24) + " art", "InvalidWordLength(25)"},
      {"empty", "", "InvalidWordLength(0)"},
      {"whitespace only", " \t\n ", "InvalidWordLength(0)"},
      {"bad checksum", Repeat("abandon", 12), "InvalidChecksum"},
      {"bad checksum, 24 words", Repeat("abandon", 24), "InvalidChecksum"},
  };
  for (const RefusalCase& c : cases) {
    const auto entropy = MnemonicToEntropy(c.phrase);
    ASSERT_FALSE(entropy.ok()) << c.name;
    EXPECT_EQ(entropy.error().debug_string(), c.debug_text) << c.name;
  }
}

// A missing text means the default of 12 words, while an empty text is refused, so the two must
// not be merged.
TEST(Mnemonic, WordLengthTexts) {
  const std::vector<std::pair<std::optional<std::string_view>, std::optional<std::size_t>>> cases =
      {
          {std::nullopt, 12},
          {"word12", 12},
          {"word15", 15},
          {"word18", 18},
          {"word21", 21},
          {"word24", 24},
          {"word13", std::nullopt},
          {"Word12", std::nullopt},
          {"12", std::nullopt},
          {"", std::nullopt},
          {"word012", std::nullopt},
      };
  for (const auto& [text, words] : cases) {
    const std::optional<PhraseLength> length = PhraseLengthFromText(text);
    // This has to stop the test on a mismatch, because the next step reads the expected count
    // whenever a length was returned.
    ASSERT_EQ(length.has_value(), words.has_value()) << text.value_or("(none)");
    if (length) {
      EXPECT_EQ(length->words, *words);
    }
  }
}

}  // namespace
}  // namespace veln::keys
