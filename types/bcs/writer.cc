/*
 * Turns primitives into bytes that all reach the sink through Raw, the one place that appends and
 * so the one that checks for an earlier failure. Bytes written before a failure stay in the sink,
 * so the output counts only if ok() still holds at the end.
 */
#include "types/bcs/writer.h"

#include <array>

#include "common/encoding/uleb128.h"

namespace veln::types::bcs {

void Writer::U128(unsigned __int128 value) {
  // Low half first: 2^64 becomes eight zero bytes, then 01 and seven zeros.
  LittleEndian(static_cast<std::uint64_t>(value), 8);
  LittleEndian(static_cast<std::uint64_t>(value >> 64), 8);
}

void Writer::LittleEndian(std::uint64_t value, int width) {
  std::array<std::uint8_t, 8> bytes{};
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  Raw({bytes.data(), static_cast<std::size_t>(width)});
}

void Writer::Uleb128(std::uint32_t value) {
  const Uleb128Bytes encoded(value);
  Raw(encoded.bytes());
}

void Writer::Length(std::size_t length) {
  if (length > kMaxSequenceLength) return Fail(SequenceTooLong(length));
  Uleb128(static_cast<std::uint32_t>(length));
}

void Writer::Raw(std::span<const std::uint8_t> bytes) {
  if (ok()) sink_.Append(bytes);
}

void Writer::ByteString(std::span<const std::uint8_t> bytes) {
  // If Length fails, the stored error makes the Raw below append nothing.
  Length(bytes.size());
  Raw(bytes);
}

void Writer::Text(std::string_view text) {
  ByteString({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool Writer::Enter(std::string_view container) {
  if (!ok()) return false;
  if (depth_budget_ == 0) {
    Fail(DepthExceeded(container));
    return false;
  }
  --depth_budget_;
  return true;
}

void Writer::Fail(Error error) {
  if (ok()) error_ = std::move(error);
}

}  // namespace veln::types::bcs
