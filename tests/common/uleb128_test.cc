/*
 * Checks 32-bit ULEB128 writing and reading against one table of values and their bytes, then the
 * refusal of cut-off, overlong and too large input. AppendUleb128 and Uleb128Bytes must give the
 * same bytes, and ReadUleb128 must return the value and the count of bytes it used.
 */
#include "common/encoding/uleb128.h"

#include <gtest/gtest.h>

#include <vector>

namespace veln {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Encoding {
  std::uint32_t value;
  Bytes bytes;
};

// The values sit on both sides of the points where a byte is added, such as 127 and 128. For 300
// the low seven bits are 0x2C, written as 0xAC with the continuation bit, and the rest is 300 >> 7
// = 2. Four bytes carry 28 bits, so a fifth may hold only four more, at most 0x0F.
const Encoding kEncodings[] = {
    {0, {0x00}},
    {1, {0x01}},
    {127, {0x7F}},
    {128, {0x80, 0x01}},
    {300, {0xAC, 0x02}},
    {16383, {0xFF, 0x7F}},
    {16384, {0x80, 0x80, 0x01}},
    {2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
    {2147483648, {0x80, 0x80, 0x80, 0x80, 0x08}},
    {4294967295, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
};

TEST(Uleb128, EncodesAndReadsBackEveryWidth) {
  for (const auto& [value, bytes] : kEncodings) {
    SCOPED_TRACE(value);
    Bytes written;
    AppendUleb128(value, written);
    EXPECT_EQ(written, bytes);
    Uleb128Bytes direct(value);
    EXPECT_EQ(Bytes(direct.bytes().begin(), direct.bytes().end()), bytes);

    Bytes input = bytes;
    input.push_back(0xAA);  // a following byte is not consumed
    auto read = ReadUleb128(input);
    ASSERT_TRUE(read.ok()) << Message(read.error());
    EXPECT_EQ(read->value, value);
    EXPECT_EQ(read->length, bytes.size());
  }
}

TEST(Uleb128, AppendKeepsWhatIsAlreadyThere) {
  Bytes out = {0x42};
  AppendUleb128(300, out);
  EXPECT_EQ(out, (Bytes{0x42, 0xAC, 0x02}));
}

struct Refusal {
  Bytes bytes;
  Uleb128Error error;
};

TEST(Uleb128, RefusesMalformedInput) {
  // A final 0x00 adds nothing to the value and so is not minimal. In a fifth byte 0x10 would be
  // bit 32, hence Overflow. A fifth byte with its continuation bit set is also Overflow, whether
  // the input stops there or goes on with 0x00, so that error wins over the other two.
  const Refusal refusals[] = {
      {{}, Uleb128Error::UnexpectedEnd},
      {{0x80}, Uleb128Error::UnexpectedEnd},
      {{0xFF, 0xFF, 0xFF, 0xFF}, Uleb128Error::UnexpectedEnd},
      {{0x80, 0x00}, Uleb128Error::NotMinimal},
      {{0xFF, 0x00}, Uleb128Error::NotMinimal},
      {{0x80, 0x80, 0x80, 0x80, 0x00}, Uleb128Error::NotMinimal},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, Uleb128Error::Overflow},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x10}, Uleb128Error::Overflow},
      {{0x80, 0x80, 0x80, 0x80, 0x80}, Uleb128Error::Overflow},
      {{0x80, 0x80, 0x80, 0x80, 0x81, 0x00}, Uleb128Error::Overflow},
  };
  for (const auto& [bytes, error] : refusals) {
    auto read = ReadUleb128(bytes);
    ASSERT_FALSE(read.ok()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(read.error(), error) << ::testing::PrintToString(bytes);
  }
}

TEST(Uleb128, ErrorTexts) {
  EXPECT_EQ(Message(Uleb128Error::UnexpectedEnd), "unexpected end of input");
  EXPECT_EQ(Message(Uleb128Error::NotMinimal), "ULEB128 encoding was not minimal in size");
  EXPECT_EQ(Message(Uleb128Error::Overflow),
            "ULEB128-encoded integer did not fit in the target size");
}

}  // namespace
}  // namespace veln
