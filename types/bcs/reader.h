// The BCS reader: primitive reads from the front of the remaining input, with the depth budget.
// Every read returns a Result; the first failure ends the decode. Records are read by the generic
// decoder in bcs/decode.h. The reader never trusts a declared length: a byte string longer than
// what is left fails before anything is copied.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "types/bcs/error.h"

namespace veln::types::bcs {

template <class T>
using ReadResult = Result<T, Error>;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> input) : remaining_(input) {}

  ReadResult<std::uint8_t> U8();
  ReadResult<std::uint16_t> U16();
  ReadResult<std::uint32_t> U32();
  ReadResult<std::uint64_t> U64();
  ReadResult<unsigned __int128> U128();
  ReadResult<bool> Bool();
  ReadResult<std::uint32_t> Uleb128();
  // A sequence length: ULEB128, at most 2^31 - 1.
  ReadResult<std::uint32_t> Length();
  // Exactly n bytes (a fixed array, or the body of a byte string).
  ReadResult<std::span<const std::uint8_t>> Raw(std::size_t n);
  ReadResult<std::vector<std::uint8_t>> ByteString();
  ReadResult<std::string> Text();
  // The tag of an option: false for 0, true for 1.
  ReadResult<bool> OptionTag();

  // Entering a container takes one unit of the depth budget; leaving gives it back.
  Status<Error> Enter(std::string_view container);
  void Leave() { ++depth_budget_; }

  std::size_t remaining() const { return remaining_.size(); }
  // The decode of a top record ends here: bytes left over are an error.
  Status<Error> Finish() const;

 private:
  template <class T>
  ReadResult<T> LittleEndian();

  std::span<const std::uint8_t> remaining_;
  std::size_t depth_budget_ = kMaxContainerDepth;
};

Error EndOfInput();
// "invalid value: integer `27`, expected variant index 0 <= i < 27"
Error InvalidVariantIndex(std::uint32_t index, std::size_t kind_count);

}  // namespace veln::types::bcs
