// Tensors: construction, the BCS layout and the reader's checks with their texts, the Python and
// debug forms.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/types/sample_transactions.h"
#include "types/bcs/decode.h"
#include "types/bcs/encode.h"
#include "types/debug/write.h"
#include "types/form/write.h"
#include "types/tensor/tensor.h"

namespace veln::types {
namespace {

using testing::FromHex;
using testing::ToHex;

// Pins down the tensor's behaviour by comparing exact values, hex bytes and message texts. One
// group of tests builds tensors in code, through scalar or create, and then encodes, prints or
// compares them. The parameterised group starts from hex instead: a ReadCase is decoded, and
// either its error text is compared or the tensor is encoded again and must give back the same
// hex. Expected bytes follow one order: dtype, byte count, little-endian floats, dimension count,
// 64-bit dimensions.
TEST(Tensor, Scalar) {
  const VelnTensor half = VelnTensor::scalar(0.5f);
  EXPECT_EQ(half.shape(), std::vector<std::uint64_t>{1});
  EXPECT_EQ(half.to_vec(), std::vector<float>{0.5f});
  EXPECT_EQ(half.as_scalar().value(), 0.5f);
  EXPECT_EQ(ToHex(bcs::Encode(VelnTensor::scalar(1.0f)).value()),
            "00" "04" "0000803f" "01" "0100000000000000");
}

TEST(Tensor, AsScalarNeedsShapeOne) {
  auto pair = VelnTensor::create({1.0f, 2.0f}, {2});
  ASSERT_TRUE(pair.ok());
  EXPECT_EQ(pair->as_scalar().error().message(), "VelnTensor is not a scalar");
  // A shape with no dimensions has a product of 1, so create accepts one value for it. as_scalar
  // still refuses, because it wants the shape [1] and not just a single value.
  EXPECT_EQ(VelnTensor::create({1.0f}, {}).value().as_scalar().error().message(),
            "VelnTensor is not a scalar");
}

TEST(Tensor, ThreeValues) {
  EXPECT_EQ(ToHex(bcs::Encode(VelnTensor::create({1.0f, 2.0f, 3.0f}, {3}).value()).value()),
            "00" "0c" "0000803f" "00000040" "00004040" "01" "0300000000000000");
}

TEST(Tensor, CreateChecksTheShape) {
  EXPECT_EQ(VelnTensor::create({1.0f, 2.0f}, {3}).error().message(),
            "Shape [3] is invalid for input of size 2");
  EXPECT_TRUE(VelnTensor::create({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, {2, 3}).ok());
  // 2^32 * 2^32 wraps to 0 in 64 bits; the overflow is a mismatch, not an empty tensor.
  EXPECT_EQ(VelnTensor::create({}, {1ull << 32, 1ull << 32}).error().message(),
            "Shape [4294967296, 4294967296] is invalid for input of size 0");
}

struct ReadCase {
  // Becomes part of the test's name, so it must be unique in the list and hold just letters,
  // digits and underscores.
  const char* name;
  std::string hex;
  std::string error;  // empty: accepted
};

class TensorReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TensorReading, ChecksInOrder) {
  auto read = bcs::Decode<VelnTensor>(FromHex(GetParam().hex));
  if (GetParam().error.empty()) {
    // ASSERT leaves the test on failure, so the dereference below has a value to work on.
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(ToHex(bcs::Encode(*read).value()), GetParam().hex);
  } else {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), GetParam().error);
  }
}

// dtype_before_chunks has two faults, dtype 7 and six data bytes (no multiple of 4), and must
// report the dtype. truncated_shape holds four of the eight bytes of its one dimension. In matrix,
// 0x18 is 24 bytes, or six zero floats, which matches 2 * 3.
INSTANTIATE_TEST_SUITE_P(
    Tensor, TensorReading,
    ::testing::Values(
        ReadCase{"dtype", "01" "04" "0000803f" "01" "0100000000000000",
                 "Unsupported VelnTensor dtype: 1"},
        ReadCase{"dtype_before_chunks", "07" "06" "000000000000" "00", "Unsupported VelnTensor dtype: 7"},
        ReadCase{"chunk", "00" "06" "000000000000" "01" "0100000000000000", "Invalid byte chunk size"},
        ReadCase{"shape", "00" "08" "0000803f0000803f" "01" "0300000000000000",
                 "Shape [3] is invalid for input of size 2"},
        ReadCase{"empty_shape_is_one_value", "00" "00" "00", "Shape [] is invalid for input of size 0"},
        ReadCase{"overflowing_shape", "00" "00" "02" "0000000001000000" "0000000001000000",
                 "Shape [4294967296, 4294967296] is invalid for input of size 0"},
        ReadCase{"empty", "00" "00" "01" "0000000000000000", ""},
        ReadCase{"scalar_without_shape", "00" "04" "0000803f" "00", ""},
        ReadCase{"truncated_shape", "00" "04" "0000803f" "01" "01000000", "unexpected end of input"},
        ReadCase{"matrix", "00" "18" + std::string(48, '0') + "02" "0200000000000000" "0300000000000000", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tensor, PythonForm) {
  EXPECT_EQ(form::ToText(VelnTensor::scalar(1.0f)),
            "{'dtype': 0, 'bytes': [0, 0, 128, 63], 'shape': [1]}");
}

TEST(Tensor, DebugForm) {
  // The data list is cut after three bytes, while len still gives the full count: 4 for one float.
  EXPECT_EQ(debug::ToString(VelnTensor::scalar(1.0f)),
            "VelnTensor(TensorData { bytes: Bytes { data: [0, 0, 128, ...], len: 4 }, shape: [1], "
            "dtype: F32 })");
  EXPECT_EQ(debug::ToString(VelnTensor()),
            "VelnTensor(TensorData { bytes: Bytes { data: [], len: 0 }, shape: [0], dtype: F32 })");
  EXPECT_EQ(debug::ToString(VelnTensor::create({1.0f, 2.0f}, {1, 2}).value()),
            "VelnTensor(TensorData { bytes: Bytes { data: [0, 0, 128, ...], len: 8 }, "
            "shape: [1, 2], dtype: F32 })");
}

TEST(Tensor, EqualityIsBitwise) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Float comparison would make NaN unequal to itself and 0.0f equal to -0.0f, so both
  // expectations would fail under it.
  EXPECT_EQ(VelnTensor::scalar(nan), VelnTensor::scalar(nan));
  EXPECT_NE(VelnTensor::scalar(0.0f), VelnTensor::scalar(-0.0f));
}

}  // namespace
}  // namespace veln::types
