// The BCS writer: primitive writes into a Sink, with the container-depth budget of the format.
// The first failure (too deep, a sequence too long) sticks: later writes are ignored and the
// caller reads it from error(). Records are written by the generic encoder in bcs/encode.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "types/bcs/error.h"
#include "types/bcs/sink.h"

namespace veln::types::bcs {

class Writer {
 public:
  explicit Writer(Sink& sink) : sink_(sink) {}

  void U8(std::uint8_t value) { Raw({&value, 1}); }
  void U16(std::uint16_t value) { LittleEndian(value, 2); }
  void U32(std::uint32_t value) { LittleEndian(value, 4); }
  void U64(std::uint64_t value) { LittleEndian(value, 8); }
  void U128(unsigned __int128 value);
  void Bool(bool value) { U8(value ? 1 : 0); }
  void Uleb128(std::uint32_t value);
  // A length prefix; lengths above 2^31 - 1 fail.
  void Length(std::size_t length);
  // Bytes as they are (a fixed array), and bytes with their length in front (a byte string).
  void Raw(std::span<const std::uint8_t> bytes);
  void ByteString(std::span<const std::uint8_t> bytes);
  void Text(std::string_view text);

  // Entering a named container takes one unit of the depth budget; false when it is exhausted.
  bool Enter(std::string_view container);
  void Leave() { ++depth_budget_; }

  bool ok() const { return !error_.has_value(); }
  const std::optional<Error>& error() const { return error_; }

 private:
  void LittleEndian(std::uint64_t value, int width);
  void Fail(Error error);

  Sink& sink_;
  std::size_t depth_budget_ = kMaxContainerDepth;
  std::optional<Error> error_;
};

}  // namespace veln::types::bcs
