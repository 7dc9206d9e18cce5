/*
 * Encodes and decodes protobuf wire primitives. The Put functions append to the caller's byte
 * vector, with keys and length prefixes both built on PutVarint. WireReader's methods share one
 * offset into the input: ReadKey and ReadBodyEnd go through ReadVarint, while fixed-width values
 * and delimited bodies go through Take. A caller reads a key first, then either reads the value
 * for that wire type or hands the key to SkipField.
 */
#include "rpc/proto/wire.h"

#include <string>

namespace veln::rpc::proto {
namespace {

// A 64-bit value split into 7-bit groups needs ten bytes, since nine hold only 63 bits.
constexpr std::size_t kMaxVarintBytes = 10;

}  // namespace

std::string_view WireTypeName(WireType type) {
  switch (type) {
    case WireType::kVarint:
      return "Varint";
    case WireType::kSixtyFourBit:
      return "SixtyFourBit";
    case WireType::kLengthDelimited:
      return "LengthDelimited";
    case WireType::kStartGroup:
      return "StartGroup";
    case WireType::kEndGroup:
      return "EndGroup";
    case WireType::kThirtyTwoBit:
      return "ThirtyTwoBit";
  }
  return "Unknown";
}

DecodeError WrongWireType(WireType actual, WireType expected) {
  std::string text = "invalid wire type: ";
  text.append(WireTypeName(actual))
      .append(" (expected ")
      .append(WireTypeName(expected))
      .append(")");
  return DecodeError(std::move(text));
}

// Must agree with the byte count PutVarint writes: 0 takes one byte, 127 one, 128 two.
std::size_t VarintLength(std::uint64_t value) {
  std::size_t length = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++length;
  }
  return length;
}

void PutVarint(ByteSink& out, std::uint64_t value) {
  while (value >= 0x80) {
    // The cast keeps the low eight bits and the OR sets the continuation bit, so 300 is written as
    // 0xAC 0x02.
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutFixed32(ByteSink& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutKey(ByteSink& out, std::uint32_t number, WireType type) {
  PutVarint(out, (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(type));
}

std::size_t KeyLength(std::uint32_t number) {
  // The wire type fills only the low three bits, left zero here, so it cannot change the length.
  // Field 15 gives 120, one byte; field 16 gives 128, two bytes.
  return VarintLength(static_cast<std::uint64_t>(number) << 3);
}

void PutBytes(ByteSink& out, std::span<const std::uint8_t> bytes) {
  PutVarint(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

Result<std::span<const std::uint8_t>, DecodeError> WireReader::Take(std::size_t count) {
  // Comparing with what remains avoids the overflow that offset_ + count could hit. On failure the
  // offset stays put.
  if (count > remaining()) return Err(DecodeError(std::string(kBufferUnderflow)));
  auto taken = input_.subspan(offset_, count);
  offset_ += count;
  return taken;
}

// Ten bytes at most, and the tenth may only carry the top bit of a 64-bit value; anything longer or
// larger, or a varint cut off by the end of the input, is refused.
Result<std::uint64_t, DecodeError> WireReader::ReadVarint() {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kMaxVarintBytes && offset_ + i < input_.size(); ++i) {
    const std::uint8_t byte = input_[offset_ + i];
    // The tenth byte is shifted by 63, so only its lowest bit fits; this also rejects a set
    // continuation bit.
    if (i == kMaxVarintBytes - 1 && byte > 0x01) break;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if (byte < 0x80) {
      offset_ += i + 1;
      return value;
    }
  }
  return Err(DecodeError("invalid varint"));
}

Result<std::uint32_t, DecodeError> WireReader::ReadFixed32() {
  VELN_TRY(auto bytes, Take(4));
  std::uint32_t value = 0;
  // Little-endian input, folded from the last byte down: 78 56 34 12 becomes 0x12345678.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

Result<FieldKey, DecodeError> WireReader::ReadKey() {
  VELN_TRY(std::uint64_t key, ReadVarint());
  if (key > UINT32_MAX) return Err(DecodeError("invalid key value: " + std::to_string(key)));
  const std::uint64_t wire = key & 0x07;
  if (wire > static_cast<std::uint64_t>(WireType::kThirtyTwoBit)) {
    return Err(DecodeError("invalid wire type value: " + std::to_string(wire)));
  }
  const auto number = static_cast<std::uint32_t>(key >> 3);
  if (number == 0) return Err(DecodeError("invalid tag value: 0"));
  return FieldKey{number, static_cast<WireType>(wire)};
}

Result<std::size_t, DecodeError> WireReader::ReadBodyEnd() {
  VELN_TRY(std::uint64_t length, ReadVarint());
  // Compared as 64 bits, before the cast to size_t could truncate it.
  if (length > remaining()) return Err(DecodeError(std::string(kBufferUnderflow)));
  return offset_ + static_cast<std::size_t>(length);
}

Result<std::span<const std::uint8_t>, DecodeError> WireReader::ReadDelimited() {
  VELN_TRY(std::size_t end, ReadBodyEnd());
  return Take(end - offset_);
}

Status<DecodeError> WireReader::SkipField(FieldKey key, int recursion_budget) {
  switch (key.wire_type) {
    case WireType::kVarint: {
      VELN_CHECK(ReadVarint());
      return {};
    }
    case WireType::kSixtyFourBit: {
      VELN_CHECK(Take(8));
      return {};
    }
    case WireType::kThirtyTwoBit: {
      VELN_CHECK(Take(4));
      return {};
    }
    case WireType::kLengthDelimited: {
      VELN_CHECK(ReadDelimited());
      return {};
    }
    case WireType::kStartGroup: {
      // With a budget of 1 a group is skipped, but a group nested inside it is refused.
      if (recursion_budget <= 0) return Err(DecodeError(std::string(kRecursionLimitReached)));
      while (true) {
        VELN_TRY(FieldKey inner, ReadKey());
        // End tags are consumed here, so one that reaches the switch has no open group.
        if (inner.wire_type == WireType::kEndGroup) {
          if (inner.number != key.number) return Err(DecodeError("unexpected end group tag"));
          return {};
        }
        VELN_CHECK(SkipField(inner, recursion_budget - 1));
      }
    }
    case WireType::kEndGroup:
      break;
  }
  return Err(DecodeError("unexpected end group tag"));
}

}  // namespace veln::rpc::proto
