// ULEB128: unsigned 32-bit integers in seven-bit groups, least significant group first, a set top
// bit meaning another byte follows. This is the length and variant-index form of the canonical
// binary encoding, and the same bytes serve as the unsigned varints of network addresses.
// Readers accept only the minimal encoding of a value that fits in 32 bits (at most five bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace veln {

inline constexpr std::size_t kMaxUleb128Length = 5;

enum class Uleb128Error {
  UnexpectedEnd,  // the input ends inside the value
  NotMinimal,     // two or more bytes whose last byte is zero
  Overflow,       // the value needs more than 32 bits, or a fifth byte has its top bit set
};

std::string_view Message(Uleb128Error error);

// The encoding of one value, for writers that do not append to a std::vector (hash states, fixed
// buffers): bytes()[0..size()) are the encoded bytes.
class Uleb128Bytes {
 public:
  explicit Uleb128Bytes(std::uint32_t value);

  std::span<const std::uint8_t> bytes() const& { return {bytes_.data(), size_}; }
  std::span<const std::uint8_t> bytes() const&& = delete;  // would point into a temporary
  std::size_t size() const { return size_; }

 private:
  std::array<std::uint8_t, kMaxUleb128Length> bytes_{};
  std::size_t size_ = 0;
};

void AppendUleb128(std::uint32_t value, std::vector<std::uint8_t>& out);

// A value read from the front of an input and the number of bytes it took.
struct Uleb128Value {
  std::uint32_t value;
  std::size_t length;
};

// Reads one value from the front of `input`; bytes after it are not looked at.
Result<Uleb128Value, Uleb128Error> ReadUleb128(std::span<const std::uint8_t> input);

}  // namespace veln
