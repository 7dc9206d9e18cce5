#include "keys/mnemonic.h"

#include <openssl/evp.h>
#include <sodium.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "keys/bip39_words.h"
#include "keys/internal_failure.h"
#include "keys/nfkd.h"
#include "keys/sodium_ready.h"

namespace veln::keys {
namespace {

constexpr std::size_t kBitsPerWord = 11;
constexpr std::size_t kLongestWord = 8;
constexpr int kSeedRounds = 2048;
constexpr std::size_t kSeedBytes = 64;
constexpr std::array<std::size_t, 5> kWordCounts = {12, 15, 18, 21, 24};

// The 11-bit list values of a phrase's words: secret, since they spell out the entropy.
using WordValues = std::vector<std::uint16_t, WipingAllocator<std::uint16_t>>;

bool IsPhraseLength(std::size_t words) {
  return std::find(kWordCounts.begin(), kWordCounts.end(), words) != kWordCounts.end();
}

SecureBytes Sha256(std::span<const std::uint8_t> data) {
  SecureBytes digest(crypto_hash_sha256_BYTES);
  crypto_hash_sha256(digest.data(), data.data(), data.size());
  return digest;
}

// The checksum is the first words/3 bits of SHA-256 of the entropy (at most 8, so one byte).
std::uint8_t ChecksumBits(std::span<const std::uint8_t> entropy, std::size_t words) {
  const std::size_t bits = words / 3;
  return static_cast<std::uint8_t>(Sha256(entropy)[0] >> (8 - bits));
}

// The 11-bit value at word position `word` of a big-endian bit string.
std::uint16_t ReadWordBits(const SecureBytes& bits, std::size_t word) {
  std::uint16_t value = 0;
  for (std::size_t i = word * kBitsPerWord; i < (word + 1) * kBitsPerWord; ++i) {
    value = static_cast<std::uint16_t>((value << 1) | ((bits[i / 8] >> (7 - i % 8)) & 1));
  }
  return value;
}

void WriteWordBits(SecureBytes& bits, std::size_t word, std::uint16_t value) {
  for (std::size_t k = 0; k < kBitsPerWord; ++k) {
    const std::size_t i = word * kBitsPerWord + k;
    if ((value >> (kBitsPerWord - 1 - k)) & 1)
      bits[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  }
}

// NFKD never maps one code point to fewer, so a word of more code points than this can never
// normalise to a list word (at most 8 letters); it is refused without being normalised.
constexpr std::size_t kMaxWordCodePoints = 2 * kLongestWord;

struct Word {
  std::string_view text;
  std::size_t code_points;
};

// Splits UTF-8 text on Unicode whitespace, one word at a time. Invalid bytes count as word
// characters (they make the word unknown).
class WordSplitter {
 public:
  explicit WordSplitter(std::string_view text) : text_(text) {}

  std::optional<Word> Next() {
    std::size_t begin = 0;
    std::size_t code_points = 0;
    while (position_ < text_.size()) {
      const std::size_t start = position_;
      if (!AdvanceOverSpace()) {
        if (code_points++ == 0) begin = start;
      } else if (code_points > 0) {
        return Word{text_.substr(begin, start - begin), code_points};
      }
    }
    if (code_points > 0) return Word{text_.substr(begin), code_points};
    return std::nullopt;
  }

 private:
  // Moves past the code point at the current position; true if it is whitespace.
  bool AdvanceOverSpace() {
    auto i = static_cast<int64_t>(position_);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text_.data()), i,
            static_cast<int64_t>(text_.size()), c);
    position_ = static_cast<std::size_t>(i);
    return c >= 0 && u_isUWhiteSpace(c);
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

std::optional<std::uint16_t> LookUpWord(const Word& word) {
  if (word.code_points > kMaxWordCodePoints) return std::nullopt;
  return FindBip39Word(AsText(NfkdText(word.text)));
}

// The list values of the first 24 words and the number of words; the first word not in the list
// fails, wherever it stands.
Result<std::pair<WordValues, std::size_t>, MnemonicError> LookUpWords(std::string_view phrase) {
  WordValues values;
  values.reserve(kWordCounts.back());
  std::size_t count = 0;
  WordSplitter splitter(phrase);
  while (const auto word = splitter.Next()) {
    const std::optional<std::uint16_t> value = LookUpWord(*word);
    if (!value) return Err(MnemonicError{MnemonicError::Kind::kInvalidWord, count});
    if (values.size() < kWordCounts.back()) values.push_back(*value);
    ++count;
  }
  return std::pair{std::move(values), count};
}

}  // namespace

std::string MnemonicError::debug_string() const {
  switch (kind) {
    case Kind::kInvalidWord:
      return "InvalidWord(" + std::to_string(value) + ")";
    case Kind::kInvalidWordLength:
      return "InvalidWordLength(" + std::to_string(value) + ")";
    case Kind::kInvalidChecksum:
      return "InvalidChecksum";
  }
  return {};
}

std::optional<PhraseLength> PhraseLengthFromText(std::optional<std::string_view> text) {
  if (!text) return PhraseLength{12};
  for (const std::size_t words : kWordCounts) {
    if (*text == "word" + std::to_string(words)) return PhraseLength{words};
  }
  return std::nullopt;
}

SecureBytes MnemonicFromEntropy(std::span<const std::uint8_t> entropy) {
  const std::size_t words = entropy.size() * 3 / 4;
  if (entropy.size() % 4 != 0 || !IsPhraseLength(words))
    InternalFailure("BIP-39 entropy of a wrong size");
  // The entropy followed by the checksum byte shifted to the top: 11 * words bits in all.
  SecureBytes bits(entropy.begin(), entropy.end());
  bits.push_back(static_cast<std::uint8_t>(ChecksumBits(entropy, words) << (8 - words / 3)));

  SecureBytes phrase;
  phrase.reserve(words * (kLongestWord + 1));
  for (std::size_t w = 0; w < words; ++w) {
    if (w > 0) phrase.push_back(' ');
    const std::span<const std::uint8_t> word = AsBytes(kBip39EnglishWords[ReadWordBits(bits, w)]);
    phrase.insert(phrase.end(), word.begin(), word.end());
  }
  return phrase;
}

SecureBytes GenerateMnemonic(PhraseLength length) {
  EnsureSodium();
  SecureBytes entropy(length.entropy_bytes());
  randombytes_buf(entropy.data(), entropy.size());
  return MnemonicFromEntropy(entropy);
}

Result<SecureBytes, MnemonicError> MnemonicToEntropy(std::string_view phrase) {
  VELN_TRY(auto looked_up, LookUpWords(phrase));
  const auto& [values, words] = looked_up;
  if (!IsPhraseLength(words))
    return Err(MnemonicError{MnemonicError::Kind::kInvalidWordLength, words});

  SecureBytes bits((words * kBitsPerWord + 7) / 8);
  for (std::size_t w = 0; w < words; ++w) WriteWordBits(bits, w, values[w]);
  const std::size_t entropy_bytes = PhraseLength{words}.entropy_bytes();
  SecureBytes entropy(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(entropy_bytes));
  const std::uint8_t stored_checksum =
      static_cast<std::uint8_t>(bits[entropy_bytes] >> (8 - words / 3));
  if (stored_checksum != ChecksumBits(entropy, words)) {
    return Err(MnemonicError{MnemonicError::Kind::kInvalidChecksum});
  }
  return entropy;
}

SecureBytes MnemonicToSeed(std::string_view phrase, std::string_view passphrase) {
  static constexpr std::string_view kSaltPrefix = "mnemonic";
  const SecureBytes normalized_phrase = NfkdText(phrase);
  const SecureBytes normalized_passphrase = NfkdText(passphrase);
  SecureBytes salt(kSaltPrefix.begin(), kSaltPrefix.end());
  salt.insert(salt.end(), normalized_passphrase.begin(), normalized_passphrase.end());

  SecureBytes seed(kSeedBytes);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(normalized_phrase.data()),
                        static_cast<int>(normalized_phrase.size()), salt.data(),
                        static_cast<int>(salt.size()), kSeedRounds, EVP_sha512(),
                        static_cast<int>(seed.size()), seed.data()) != 1) {
    InternalFailure("PBKDF2-HMAC-SHA512 failed");
  }
  return seed;
}

}  // namespace veln::keys
