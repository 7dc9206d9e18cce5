/*
 * Decodes BCS primitives by cutting bytes off the front of one shared view of the input.
 * Fixed-width reads go through LittleEndian to Raw, byte strings and texts through Length and then
 * Raw, and lengths through Uleb128. Raw and Uleb128 are the two places that move the view, so a
 * read starts where the last successful one stopped. Finish belongs after the last read.
 */
#include "types/bcs/reader.h"

#include "common/encoding/uleb128.h"
#include "common/encoding/utf8.h"

namespace veln::types::bcs {

Error EndOfInput() { return Error("unexpected end of input"); }

Error InvalidVariantIndex(std::uint32_t index, std::size_t kind_count) {
  return Error("invalid value: integer `" + std::to_string(index) +
               "`, expected variant index 0 <= i < " + std::to_string(kind_count));
}

// The result is a view into the caller's input, not a copy, so it must not outlive that input. On
// failure nothing is consumed.
ReadResult<std::span<const std::uint8_t>> Reader::Raw(std::size_t n) {
  if (n > remaining_.size()) return Err(EndOfInput());
  auto taken = remaining_.first(n);
  remaining_ = remaining_.subspan(n);
  return taken;
}

template <class T>
ReadResult<T> Reader::LittleEndian() {
  VELN_TRY(auto bytes, Raw(sizeof(T)));
  T value = 0;
  // The cast comes before the shift because a byte promotes to int, too narrow for the wider
  // types. Bytes 34 12 read as U16 give 0x1234.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
  return value;
}

ReadResult<std::uint8_t> Reader::U8() { return LittleEndian<std::uint8_t>(); }
ReadResult<std::uint16_t> Reader::U16() { return LittleEndian<std::uint16_t>(); }
ReadResult<std::uint32_t> Reader::U32() { return LittleEndian<std::uint32_t>(); }
ReadResult<std::uint64_t> Reader::U64() { return LittleEndian<std::uint64_t>(); }
ReadResult<unsigned __int128> Reader::U128() { return LittleEndian<unsigned __int128>(); }

ReadResult<bool> Reader::Bool() {
  VELN_TRY(std::uint8_t byte, U8());
  // Bytes 2 to 255 are refused rather than read as true, so each bool has a single encoding.
  if (byte > 1) return Err(Error("expected boolean"));
  return byte == 1;
}

ReadResult<std::uint32_t> Reader::Uleb128() {
  auto read = ReadUleb128(remaining_);
  if (!read.ok()) return Err(Error(std::string(Message(read.error()))));
  remaining_ = remaining_.subspan(read->length);
  return read->value;
}

ReadResult<std::uint32_t> Reader::Length() {
  VELN_TRY(std::uint32_t length, Uleb128());
  if (length > kMaxSequenceLength) return Err(SequenceTooLong(length));
  return length;
}

ReadResult<std::vector<std::uint8_t>> Reader::ByteString() {
  VELN_TRY(std::uint32_t length, Length());
  VELN_TRY(auto bytes, Raw(length));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

ReadResult<std::string> Reader::Text() {
  VELN_TRY(std::uint32_t length, Length());
  VELN_TRY(auto bytes, Raw(length));
  std::string text(bytes.begin(), bytes.end());
  if (!IsValidUtf8(text)) return Err(Error("malformed utf8"));
  return text;
}

ReadResult<bool> Reader::OptionTag() {
  VELN_TRY(std::uint8_t tag, U8());
  if (tag > 1) return Err(Error("expected option type"));
  return tag == 1;
}

Status<Error> Reader::Enter(std::string_view container) {
  // A refused call takes no unit, so Leave pairs only with a successful Enter.
  if (depth_budget_ == 0) return Err(DepthExceeded(container));
  --depth_budget_;
  return {};
}

Status<Error> Reader::Finish() const {
  if (!remaining_.empty()) return Err(Error("remaining input"));
  return {};
}

}  // namespace veln::types::bcs
