/*
 * Looks a word up by binary search and returns its table index.
 */
#include "keys/bip39_words.h"

#include <algorithm>

namespace veln::keys {

std::optional<std::uint16_t> FindBip39Word(std::string_view word) {
  const auto it = std::lower_bound(kBip39EnglishWords.begin(), kBip39EnglishWords.end(), word);
  // lower_bound may stop at a different, greater word, hence the equality test.
  if (it == kBip39EnglishWords.end() || *it != word) return std::nullopt;
  return static_cast<std::uint16_t>(it - kBip39EnglishWords.begin());
}

}  // namespace veln::keys
