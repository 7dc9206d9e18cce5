// BIP-39 phrases over the English list: making a phrase from entropy, checking a phrase and
// recovering its entropy, and the 64-byte seed of a phrase.
//
// Phrases made here are list words joined by single spaces. Entropy, phrases and seeds are secrets
// and are returned in wiping buffers.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "keys/secret_text.h"

namespace veln::keys {

// Why a phrase was refused. The checks run in this order: every word against the list (the first
// unknown word wins), then the word count, then the checksum.
struct MnemonicError {
  enum class Kind { kInvalidWord, kInvalidWordLength, kInvalidChecksum };

  Kind kind;
  std::size_t value = 0;  // the 0-based word position, or the word count

  // "InvalidWord(3)", "InvalidWordLength(11)" or "InvalidChecksum".
  std::string debug_string() const;
  bool operator==(const MnemonicError&) const = default;
};

// A phrase length of the word-length table: 12, 15, 18, 21 or 24 words.
struct PhraseLength {
  std::size_t words;
  std::size_t entropy_bytes() const { return words * 4 / 3; }
};

// The phrase length named by a word-length text ("word12" ... "word24"; none means 12 words), or
// nullopt for any other text. Matched exactly, case-sensitively.
std::optional<PhraseLength> PhraseLengthFromText(std::optional<std::string_view> text);

// The phrase of `entropy`, which must be 16, 20, 24, 28 or 32 bytes (a programming error
// otherwise).
SecureBytes MnemonicFromEntropy(std::span<const std::uint8_t> entropy);

// A phrase of `length` from fresh random entropy; the entropy is wiped before returning.
SecureBytes GenerateMnemonic(PhraseLength length);

// The entropy a phrase encodes, after checking its words, count and checksum. The phrase is split
// on Unicode whitespace (leading, trailing and repeated whitespace do not matter) and each word is
// brought to NFKD before it is matched, case-sensitively, against the list. The normalised phrase
// of an accepted one is MnemonicFromEntropy of the result.
Result<SecureBytes, MnemonicError> MnemonicToEntropy(std::string_view phrase);

// The BIP-39 seed: PBKDF2-HMAC-SHA512 with 2048 rounds over the NFKD form of the phrase, salted
// with "mnemonic" followed by the NFKD form of the passphrase. Both texts are at most
// kMaxNfkdInputBytes long (the phrase is normally one made by MnemonicFromEntropy). 64 bytes.
SecureBytes MnemonicToSeed(std::string_view phrase, std::string_view passphrase);

}  // namespace veln::keys
