// F32: a 32-bit float as a record field. In BCS it is the four bytes of its IEEE 754 single
// precision value, little-endian; in the Python form a float; in debug text the float's form.
// It converts to and from float, so a std::vector<F32> is filled and read like a list of floats.
#pragma once

#include <bit>
#include <cstdint>

#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"

namespace veln::sdk::side_services {

struct F32 {
  float value = 0;

  F32() = default;
  F32(float v) : value(v) {}  // NOLINT: a float is an F32
  operator float() const { return value; }  // NOLINT

  void BcsWrite(types::bcs::Writer& writer) const { writer.U32(std::bit_cast<std::uint32_t>(value)); }
  static types::bcs::ReadResult<F32> BcsRead(types::bcs::Reader& reader) {
    VELN_TRY(std::uint32_t bits, reader.U32());
    return F32(std::bit_cast<float>(bits));
  }
  void WriteForm(types::form::ValueSink& sink) const { sink.Float(value); }
  void WriteDebug(types::debug::Writer& out) const { out.Float(value); }

  // Bitwise, so that a NaN read back equals the NaN written.
  friend bool operator==(F32 a, F32 b) {
    return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
  }
};

}  // namespace veln::sdk::side_services
