#include "common/encoding/base58.h"

#include <algorithm>
#include <array>

namespace veln {
namespace {

constexpr std::string_view kAlphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Five base-58 digits fit in one 32-bit limb (58^5 < 2^32), so the conversions below work on
// 32-bit limbs with 64-bit intermediates and handle five digits (or four bytes) per pass.
constexpr std::uint32_t kDigitsPerLimb = 5;
constexpr std::uint64_t kLimbBase58 = 58ULL * 58 * 58 * 58 * 58;

constexpr std::array<std::int8_t, 256> MakeDigitValues() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}
constexpr std::array<std::int8_t, 256> kDigitValues = MakeDigitValues();

// The big number in the middle of a conversion; it may be a secret, so its storage is wiped.
using Limbs = std::vector<std::uint32_t, WipingAllocator<std::uint32_t>>;

std::uint64_t Power58(std::size_t exponent) {
  std::uint64_t power = 1;
  while (exponent-- > 0) power *= 58;
  return power;
}

// limbs = limbs * factor + addend, little-endian limbs in base `base`.
void MultiplyAdd(Limbs& limbs, std::uint64_t base, std::uint64_t factor, std::uint64_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t& limb : limbs) {
    std::uint64_t t = limb * factor + carry;
    limb = static_cast<std::uint32_t>(t % base);
    carry = t / base;
  }
  while (carry != 0) {
    limbs.push_back(static_cast<std::uint32_t>(carry % base));
    carry /= base;
  }
}

template <class Bytes>
Result<Bytes, Base58Error> DecodeInto(std::string_view text, std::size_t max_length) {
  for (char c : text) {
    if (kDigitValues[static_cast<std::uint8_t>(c)] < 0) return Err(Base58Error::InvalidCharacter);
  }
  if (text.size() > max_length) return Err(Base58Error::TooLong);

  std::size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '1') ++zeros;
  std::string_view number = text.substr(zeros);

  // The number in base 2^32, fed five digits at a time (the first group takes the remainder).
  Limbs limbs;
  std::size_t group =
      number.size() % kDigitsPerLimb == 0 ? kDigitsPerLimb : number.size() % kDigitsPerLimb;
  for (std::size_t i = 0; i < number.size(); i += group, group = kDigitsPerLimb) {
    std::uint64_t value = 0;
    for (std::size_t j = 0; j < group; ++j) {
      value = value * 58 +
              static_cast<std::uint64_t>(kDigitValues[static_cast<std::uint8_t>(number[i + j])]);
    }
    MultiplyAdd(limbs, std::uint64_t{1} << 32, Power58(group), value);
  }

  Bytes bytes;
  bytes.reserve(zeros + limbs.size() * 4);
  bytes.resize(zeros, 0);
  std::size_t first = bytes.size();
  for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      bytes.push_back(static_cast<std::uint8_t>(*limb >> shift));
    }
  }
  // Drop the leading zero bytes of the top limb; they are not part of the number.
  auto significant = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end(),
                                  [](std::uint8_t b) { return b != 0; });
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(first), significant);
  return bytes;
}

}  // namespace

std::string_view Message(Base58Error error) {
  switch (error) {
    case Base58Error::InvalidCharacter:
      return "invalid Base58 character";
    case Base58Error::TooLong:
      return "Base58 text too long";
  }
  return "invalid Base58 text";
}

std::string Base58Encode(std::span<const std::uint8_t> bytes) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
  std::span<const std::uint8_t> number = bytes.subspan(zeros);

  // The number in base 58^5, fed four bytes at a time (the first group takes the remainder).
  Limbs limbs;
  std::size_t group = number.size() % 4 == 0 ? 4 : number.size() % 4;
  for (std::size_t i = 0; i < number.size(); i += group, group = 4) {
    std::uint64_t value = 0;
    for (std::size_t j = 0; j < group; ++j) value = value << 8 | number[i + j];
    MultiplyAdd(limbs, kLimbBase58, std::uint64_t{1} << (8 * group), value);
  }

  // Digits come out least significant first; they are written after the "1"s and turned round.
  std::string text(zeros, '1');
  text.reserve(zeros + limbs.size() * kDigitsPerLimb);
  for (std::uint32_t limb : limbs) {
    for (std::uint32_t i = 0; i < kDigitsPerLimb; ++i, limb /= 58) {
      text.push_back(kAlphabet[limb % 58]);
    }
  }
  while (text.size() > zeros && text.back() == '1') text.pop_back();
  std::reverse(text.begin() + static_cast<std::ptrdiff_t>(zeros), text.end());
  return text;
}

Result<std::vector<std::uint8_t>, Base58Error> Base58Decode(std::string_view text,
                                                            std::size_t max_length) {
  return DecodeInto<std::vector<std::uint8_t>>(text, max_length);
}

Result<SecureBytes, Base58Error> Base58DecodeSecret(std::string_view text, std::size_t max_length) {
  return DecodeInto<SecureBytes>(text, max_length);
}

}  // namespace veln
