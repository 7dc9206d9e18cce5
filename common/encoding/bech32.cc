/*
 * Turns bytes into checksummed Bech32 text and back. Encoding regroups the bytes from 8 to 5 bits,
 * runs the human-readable part and the groups through the checksum state, and appends six checksum
 * groups before mapping the groups to characters. Decoding goes the other way and verifies the
 * checksum before it regroups, so bytes come only from a text that matched. The checksum depends
 * on order: both directions must feed the human-readable part first, then the data.
 */
#include "common/encoding/bech32.h"

#include <array>

namespace veln {
namespace {

constexpr std::string_view kCharset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::size_t kChecksumLength = 6;
constexpr std::uint32_t kBech32Constant = 1;

// Inverse of the character set, with -1 for characters outside it. There are only 128 entries, so
// an index must be ASCII; the decoder's check of the whole text ensures that.
constexpr std::array<std::int8_t, 128> MakeCharsetValues() {
  std::array<std::int8_t, 128> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kCharset.size(); ++i) {
    values[static_cast<std::size_t>(kCharset[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}
constexpr std::array<std::int8_t, 128> kCharsetValues = MakeCharsetValues();

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Printable US-ASCII, the only characters a Bech32 text may hold.
bool IsPrintable(char c) { return c >= 33 && c <= 126; }

// The checksum state of BIP-173, fed one 5-bit value at a time.
class Polymod {
 public:
  // A polynomial division whose 30-bit remainder is the state. The top five bits leave as the rest
  // shifts up, and each set bit among them folds its generator back in.
  void Feed(std::uint8_t value) {
    std::uint32_t top = state_ >> 25;
    state_ = (state_ & 0x1FFFFFF) << 5 ^ value;
    static constexpr std::uint32_t kGenerator[] = {0x3B6A57B2, 0x26508E6D, 0x1EA119FA, 0x3D4233DD,
                                                   0x2A1462B3};
    for (int i = 0; i < 5; ++i) {
      if ((top >> i & 1) != 0) state_ ^= kGenerator[i];
    }
  }
  // The lowercase human-readable part, expanded as BIP-173 prescribes.
  void FeedHrp(std::string_view hrp) {
    // "a" (97) feeds 3, 0, 1: the high bits, a zero between, then the low five bits. Lowercasing
    // first gives "A" the same checksum.
    for (char c : hrp) Feed(static_cast<std::uint8_t>(ToLower(c) >> 5));
    Feed(0);
    for (char c : hrp) Feed(static_cast<std::uint8_t>(ToLower(c) & 31));
  }
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 1;
};

// Checks what encoder and decoder both require of a human-readable part: not empty, printable,
// one case.
Status<Bech32Error> CheckHrp(std::string_view hrp) {
  if (hrp.empty()) return Err(Bech32Error::EmptyHrp);
  bool lower = false;
  bool upper = false;
  for (char c : hrp) {
    if (!IsPrintable(c)) return Err(Bech32Error::InvalidCharacter);
    lower |= c >= 'a' && c <= 'z';
    upper |= c >= 'A' && c <= 'Z';
  }
  if (lower && upper) return Err(Bech32Error::MixedCase);
  return {};
}

// Regroups bits from `from_bits`-wide values into `to_bits`-wide ones, most significant first.
// With `pad` the last partial group is filled with zero bits; without it the leftover bits must be
// fewer than `from_bits` and all zero.
template <class Out>
Status<Bech32Error> ConvertBits(std::span<const std::uint8_t> in, int from_bits, int to_bits,
                                bool pad, Out& out) {
  std::uint32_t accumulator = 0;
  int bits = 0;
  const std::uint32_t mask = (1U << to_bits) - 1;
  for (std::uint8_t value : in) {
    // At most 12 bits matter: 4 left over plus 8 new, or 7 left over plus 5 new. The mask drops
    // bits already written out.
    accumulator = (accumulator << from_bits | value) & 0xFFF;
    bits += from_bits;
    while (bits >= to_bits) {
      bits -= to_bits;
      out.push_back(static_cast<std::uint8_t>(accumulator >> bits & mask));
    }
  }
  if (pad) {
    // Byte 0xFF going from 8 to 5 bits gives 31, then its three left-over ones shifted up to
    // 11100, which is 28.
    if (bits > 0) out.push_back(static_cast<std::uint8_t>(accumulator << (to_bits - bits) & mask));
  } else if (bits >= from_bits || (accumulator << (to_bits - bits) & mask) != 0) {
    // Groups 31, 28 yield 0xFF and two zero bits, which pass; 31, 29 leave 01 and are refused. A
    // whole spare group is refused even when it is zero.
    return Err(Bech32Error::InvalidPadding);
  }
  return {};
}

}  // namespace

std::string_view Message(Bech32Error error) {
  switch (error) {
    case Bech32Error::TooLong:
      return "string too long";
    case Bech32Error::InvalidCharacter:
      return "invalid character";
    case Bech32Error::MixedCase:
      return "mixed case";
    case Bech32Error::MissingSeparator:
      return "missing separator";
    case Bech32Error::EmptyHrp:
      return "empty human-readable part";
    case Bech32Error::ChecksumTooShort:
      return "checksum too short";
    case Bech32Error::InvalidChecksum:
      return "invalid checksum";
    case Bech32Error::InvalidPadding:
      return "invalid padding";
  }
  return "invalid Bech32 text";
}

Result<std::string, Bech32Error> Bech32Encode(std::string_view hrp,
                                              std::span<const std::uint8_t> bytes) {
  VELN_CHECK(CheckHrp(hrp));
  SecureBytes groups;
  groups.reserve((bytes.size() * 8 + 4) / 5 + kChecksumLength);
  VELN_CHECK(ConvertBits(bytes, 8, 5, true, groups));
  if (hrp.size() + 1 + groups.size() + kChecksumLength > kBech32MaxLength) {
    return Err(Bech32Error::TooLong);
  }

  Polymod polymod;
  polymod.FeedHrp(hrp);
  for (std::uint8_t group : groups) polymod.Feed(group);
  // Six zero values make room for the checksum. The xor then yields the groups that bring the
  // decoder's state to the constant once it has fed them too.
  for (std::size_t i = 0; i < kChecksumLength; ++i) polymod.Feed(0);
  std::uint32_t checksum = polymod.state() ^ kBech32Constant;
  for (std::size_t i = 0; i < kChecksumLength; ++i) {
    // The 30 bits become six groups, highest first, by shifts of 25, 20, 15, 10, 5 and 0.
    groups.push_back(static_cast<std::uint8_t>(checksum >> (5 * (kChecksumLength - 1 - i)) & 31));
  }

  std::string text;
  text.reserve(hrp.size() + 1 + groups.size());
  for (char c : hrp) text.push_back(ToLower(c));
  text.push_back('1');
  for (std::uint8_t group : groups) text.push_back(kCharset[group]);
  return text;
}

Result<Bech32Decoded, Bech32Error> Bech32Decode(std::string_view text) {
  if (text.size() > kBech32MaxLength) return Err(Bech32Error::TooLong);
  VELN_CHECK(CheckHrp(text));  // the whole text obeys the rules of its first part
  // The human-readable part may itself contain "1" but the character set does not, so the last one
  // is the separator.
  std::size_t separator = text.rfind('1');
  if (separator == std::string_view::npos) return Err(Bech32Error::MissingSeparator);
  if (separator == 0) return Err(Bech32Error::EmptyHrp);
  std::string_view hrp = text.substr(0, separator);
  std::string_view encoded = text.substr(separator + 1);
  if (encoded.size() < kChecksumLength) return Err(Bech32Error::ChecksumTooShort);

  SecureBytes groups;
  groups.reserve(encoded.size());
  Polymod polymod;
  polymod.FeedHrp(hrp);
  for (char c : encoded) {
    std::int8_t value = kCharsetValues[static_cast<std::size_t>(ToLower(c))];
    if (value < 0) return Err(Bech32Error::InvalidCharacter);
    groups.push_back(static_cast<std::uint8_t>(value));
    polymod.Feed(static_cast<std::uint8_t>(value));
  }
  if (polymod.state() != kBech32Constant) return Err(Bech32Error::InvalidChecksum);
  // The checksum groups must go before the regrouping, or they would be decoded as data.
  groups.resize(groups.size() - kChecksumLength);

  Bech32Decoded decoded;
  decoded.data.reserve(groups.size() * 5 / 8);
  VELN_CHECK(ConvertBits(groups, 5, 8, false, decoded.data));
  decoded.hrp.reserve(hrp.size());
  for (char c : hrp) decoded.hrp.push_back(ToLower(c));
  return decoded;
}

}  // namespace veln
