// The committed English list is the published one, and the compiled table is that file.
#include "keys/bip39_words.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/keys/oracle_client.h"

namespace veln::keys {
namespace {

// Returns an empty string when the variable is unset and also when the file cannot be opened, so
// callers must treat empty as a failure. Binary mode keeps the line ends as they are, which the
// digest depends on.
std::string ReadWordListFile() {
  const char* path = std::getenv("VELN_BIP39_ENGLISH");
  if (path == nullptr) return {};
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Bip39Words, CommittedListHasThePublishedChecksum) {
  const std::string list = ReadWordListFile();
  ASSERT_FALSE(list.empty()) << "VELN_BIP39_ENGLISH does not name the committed list";
  std::uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const std::uint8_t*>(list.data()), list.size());
  EXPECT_EQ(testing::Hex(digest),
            "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
}

TEST(Bip39Words, CompiledTableIsTheCommittedList) {
  std::string joined;
  // A newline follows the last word too, so the file must end with one to match.
  for (const std::string_view word : kBip39EnglishWords) joined.append(word).append("\n");
  EXPECT_EQ(joined, ReadWordListFile());
}

TEST(Bip39Words, LooksUpExactWordsOnly) {
  EXPECT_EQ(FindBip39Word("abandon"), 0);
  EXPECT_EQ(FindBip39Word("ability"), 1);
  EXPECT_EQ(FindBip39Word("zoo"), 2047);
  EXPECT_EQ(FindBip39Word("Abandon"), std::nullopt);
  EXPECT_EQ(FindBip39Word("abando"), std::nullopt);
  EXPECT_EQ(FindBip39Word("zzz"), std::nullopt);
  EXPECT_EQ(FindBip39Word(""), std::nullopt);
  // Finding every word at its own index also shows that the table has no duplicates, since a
  // repeated word could not return both positions.
  for (std::size_t i = 0; i < kBip39WordCount; ++i) {
    ASSERT_EQ(FindBip39Word(kBip39EnglishWords[i]), i) << kBip39EnglishWords[i];
  }
}

}  // namespace
}  // namespace veln::keys
