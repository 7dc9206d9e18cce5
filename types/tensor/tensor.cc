/*
 * Builds, compares and serialises tensors of 32-bit floats. Values from callers and from BCS input
 * both pass through create(), which ties the number of values to the shape, and the other methods
 * rely on that. Writing, reading and comparing work on the bit pattern of each float, so a NaN
 * payload or the sign of a zero survives a round trip. The Python form and the debug text share
 * one little-endian byte list, while the BCS writer streams the same bytes without building it.
 */
#include "types/tensor/tensor.h"

#include <bit>
#include <cstring>

#include "types/bcs/decode.h"

namespace veln::types {
namespace {

constexpr std::uint8_t kFloat32 = 0;
constexpr std::size_t kValueSize = sizeof(float);

std::string ListText(const std::vector<std::uint64_t>& shape) {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + "]";
}

// Whether the dimensions multiply to `count`; a product that overflows 64 bits never does.
bool ShapeHolds(const std::vector<std::uint64_t>& shape, std::uint64_t count) {
  // Starting from 1 makes the empty shape hold one value; [2, 3] gives 6 and [0] gives 0.
  std::uint64_t product = 1;
  for (std::uint64_t dimension : shape) {
    if (__builtin_mul_overflow(product, dimension, &product)) return false;
  }
  return product == count;
}

TensorError ShapeMismatch(const std::vector<std::uint64_t>& shape, std::size_t count) {
  return {"Shape " + ListText(shape) + " is invalid for input of size " + std::to_string(count)};
}

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

}  // namespace

Result<VelnTensor, TensorError> VelnTensor::create(std::vector<float> values,
                                                   std::vector<std::uint64_t> shape) {
  // Both vectors are still intact here, as the error text needs them; they are moved only after
  // the check.
  if (!ShapeHolds(shape, values.size())) return Err(ShapeMismatch(shape, values.size()));
  return VelnTensor(std::move(values), std::move(shape));
}

Result<float, TensorError> VelnTensor::as_scalar() const {
  // An empty shape also holds one value but is refused. Past this check the invariant guarantees
  // that values_[0] exists.
  if (shape_.size() != 1 || shape_[0] != 1) return Err(TensorError{"VelnTensor is not a scalar"});
  return values_[0];
}

std::vector<std::uint8_t> VelnTensor::ValueBytes() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(values_.size() * kValueSize);
  for (float value : values_) {
    const std::uint32_t bits = Bits(value);
    // Lowest byte first, with push_back keeping the low 8 bits: 1.0f is 0x3F800000 and gives 0, 0,
    // 128, 63.
    for (std::size_t i = 0; i < kValueSize; ++i) bytes.push_back(bits >> (8 * i));
  }
  return bytes;
}

void VelnTensor::BcsWrite(bcs::Writer& writer) const {
  // When Enter refuses, nothing is written and Leave is not called, so the two stay paired.
  if (!writer.Enter("VelnTensorBcs")) return;
  writer.U8(kFloat32);
  // The value bytes go out one float at a time, so a digest needs no copy of them.
  writer.Length(values_.size() * kValueSize);
  // The length before this counts bytes, not floats: two values announce 8. BCS integers are
  // little-endian, so the bytes equal those of ValueBytes().
  for (float value : values_) writer.U32(Bits(value));
  writer.Length(shape_.size());
  for (std::uint64_t dimension : shape_) writer.U64(dimension);
  writer.Leave();
}

bcs::ReadResult<VelnTensor> VelnTensor::BcsRead(bcs::Reader& reader) {
  VELN_CHECK(reader.Enter("VelnTensorBcs"));
  VELN_TRY(std::uint8_t dtype, reader.U8());
  VELN_TRY(std::vector<std::uint8_t> bytes, reader.ByteString());
  VELN_TRY(auto shape, bcs::Read<std::vector<std::uint64_t>>(reader));
  // Checked after all three parts are read, so truncated input reports its read error first.
  if (dtype != kFloat32) {
    return Err(bcs::Error("Unsupported VelnTensor dtype: " + std::to_string(dtype)));
  }
  // Without this test the division below would drop a remainder: 6 bytes would pass as one float.
  if (bytes.size() % kValueSize != 0) return Err(bcs::Error("Invalid byte chunk size"));
  std::vector<float> values(bytes.size() / kValueSize);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < kValueSize; ++b) {
      // Widened before the shift, since a byte of 128 or more moved up by 24 bits does not fit a
      // signed int.
      bits |= std::uint32_t{bytes[i * kValueSize + b]} << (8 * b);
    }
    values[i] = std::bit_cast<float>(bits);
  }
  // Applies the same shape check as for callers, and passes its text on as a BCS error.
  auto tensor = create(std::move(values), std::move(shape));
  if (!tensor.ok()) return Err(bcs::Error(tensor.error().message()));
  reader.Leave();
  return std::move(tensor).value();
}

void VelnTensor::WriteForm(form::ValueSink& sink) const {
  sink.BeginDict();
  sink.Key("dtype");
  sink.UInt(kFloat32);
  sink.Key("bytes");
  sink.BeginList();
  for (std::uint8_t byte : ValueBytes()) sink.UInt(byte);
  sink.EndList();
  sink.Key("shape");
  sink.BeginList();
  for (std::uint64_t dimension : shape_) sink.UInt(dimension);
  sink.EndList();
  sink.EndDict();
}

void VelnTensor::WriteDebug(debug::Writer& out) const {
  // The byte list is abbreviated to its first three bytes once there are four or more.
  constexpr std::size_t kShown = 3;
  const std::vector<std::uint8_t> bytes = ValueBytes();
  out.Raw("VelnTensor(TensorData { bytes: Bytes { data: [");
  // Byte counts are multiples of 4, so one float already abbreviates, and only an empty tensor
  // prints a complete list, []. The len that follows is the full count.
  const bool abbreviated = bytes.size() > kShown;
  const std::size_t shown = abbreviated ? kShown : bytes.size();
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out.Raw(", ");
    out.Unsigned(bytes[i]);
  }
  if (abbreviated) out.Raw(", ...");
  out.Raw("], len: ").Unsigned(bytes.size()).Raw(" }, shape: ").Raw(ListText(shape_));
  out.Raw(", dtype: F32 })");
}

bool operator==(const VelnTensor& a, const VelnTensor& b) {
  if (a.shape_ != b.shape_ || a.values_.size() != b.values_.size()) return false;
  // Goes value by value because the vector's own == would compare as floats, where NaN differs
  // from itself. The size test above keeps the index in range for both.
  for (std::size_t i = 0; i < a.values_.size(); ++i) {
    if (Bits(a.values_[i]) != Bits(b.values_[i])) return false;
  }
  return true;
}

}  // namespace veln::types
