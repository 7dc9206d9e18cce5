// The protobuf wire format's primitives: wire types, keys, varints, fixed-width numbers and
// length-delimited bodies, written into a byte vector and read from a bounded input.
//
// WireReader never reads past the end of the input it was given: every length taken from the input
// is checked against the bytes that remain before anything is read or allocated, so a hostile
// length cannot make the decoder read out of bounds or reserve memory for bytes that are not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "rpc/proto/decode_error.h"

namespace veln::rpc::proto {

enum class WireType : std::uint8_t {
  kVarint = 0,
  kSixtyFourBit = 1,
  kLengthDelimited = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kThirtyTwoBit = 5,
};

// The name used in decode-error texts, e.g. "LengthDelimited".
std::string_view WireTypeName(WireType type);

// The error for a known field that arrived with another wire type than its own.
DecodeError WrongWireType(WireType actual, WireType expected);

struct FieldKey {
  std::uint32_t number;
  WireType wire_type;
};

using ByteSink = std::vector<std::uint8_t>;

std::size_t VarintLength(std::uint64_t value);
void PutVarint(ByteSink& out, std::uint64_t value);
void PutFixed32(ByteSink& out, std::uint32_t value);
void PutKey(ByteSink& out, std::uint32_t number, WireType type);
std::size_t KeyLength(std::uint32_t number);
void PutBytes(ByteSink& out, std::span<const std::uint8_t> bytes);


// A cursor over the whole input of one decode. Nested bodies are not separate readers: their end is
// an offset into the same input, checked by the caller once the body has been read, so a field that
// runs past the end of its enclosing body is reported for that body ("delimited length exceeded").
class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> input) : input_(input) {}

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return input_.size() - offset_; }

  Result<std::uint64_t, DecodeError> ReadVarint();
  Result<std::uint32_t, DecodeError> ReadFixed32();
  Result<FieldKey, DecodeError> ReadKey();
  // A length prefix, checked against the remaining input; returns the end offset of the body.
  Result<std::size_t, DecodeError> ReadBodyEnd();
  // A length prefix and the bytes it announces.
  Result<std::span<const std::uint8_t>, DecodeError> ReadDelimited();
  // Skips the value of a field this message does not declare. Groups nest, so skipping one takes
  // from the same recursion budget as nested messages.
  Status<DecodeError> SkipField(FieldKey key, int recursion_budget);

 private:
  Result<std::span<const std::uint8_t>, DecodeError> Take(std::size_t count);

  std::span<const std::uint8_t> input_;
  std::size_t offset_ = 0;
};

// Texts of the decode failures that the engine and its callers share.
inline constexpr std::string_view kBufferUnderflow = "buffer underflow";
inline constexpr std::string_view kDelimitedLengthExceeded = "delimited length exceeded";
inline constexpr std::string_view kRecursionLimitReached = "recursion limit reached";
inline constexpr std::string_view kInvalidUtf8 = "invalid string value: data is not UTF-8 encoded";

// The depth budget of one decode: nested messages (and skipped groups) below the top-level one.
inline constexpr int kRecursionLimit = 100;

}  // namespace veln::rpc::proto
