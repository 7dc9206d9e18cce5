// VelnTensor: the numeric value of the model market (embeddings, distance and loss scores,
// thresholds): 32-bit floats with a shape. Invariant: the number of values is the product of the
// dimensions (an empty shape counts as one value). A tensor is a plain value; its BCS form is part
// of the bytes of every transaction that carries one, so the signing message and the digest too.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"

namespace veln::types {

// Why a tensor could not be built or read; message() is the whole text.
struct TensorError {
  std::string text;
  const std::string& message() const { return text; }
  friend bool operator==(const TensorError&, const TensorError&) = default;
};

class VelnTensor {
 public:
  // The empty tensor of shape [0].
  VelnTensor() : shape_{0} {}

  // Fails with "Shape [..] is invalid for input of size n" when the dimensions' product (computed
  // without overflow; an overflow never matches) is not the number of values.
  static Result<VelnTensor, TensorError> create(std::vector<float> values,
                                                std::vector<std::uint64_t> shape);
  // The single value with the shape [1].
  static VelnTensor scalar(float value) { return VelnTensor({value}, {1}); }

  const std::vector<float>& to_vec() const { return values_; }
  const std::vector<std::uint64_t>& shape() const { return shape_; }
  // The value of a tensor of shape [1]; any other shape fails with "VelnTensor is not a scalar".
  Result<float, TensorError> as_scalar() const;

  // dtype 0 (f32), the values as one byte string of little-endian floats, the shape as a list of
  // u64. The reader checks the dtype, the byte count and the shape, in that order.
  void BcsWrite(bcs::Writer& writer) const;
  static bcs::ReadResult<VelnTensor> BcsRead(bcs::Reader& reader);
  // {"dtype": 0, "bytes": [the value bytes as ints], "shape": [dimensions]}
  void WriteForm(form::ValueSink& sink) const;
  // VelnTensor(TensorData { bytes: Bytes { data: [0, 0, 128, ...], len: 4 }, shape: [1], dtype: F32 })
  void WriteDebug(debug::Writer& out) const;

  // Equal values are equal bit for bit (so a NaN equals itself and 0.0 differs from -0.0).
  friend bool operator==(const VelnTensor& a, const VelnTensor& b);

 private:
  VelnTensor(std::vector<float> values, std::vector<std::uint64_t> shape)
      : values_(std::move(values)), shape_(std::move(shape)) {}
  std::vector<std::uint8_t> ValueBytes() const;

  std::vector<float> values_;
  std::vector<std::uint64_t> shape_;
};

}  // namespace veln::types
