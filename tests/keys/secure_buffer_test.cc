// The wiping buffer keeps its fixed capacity, wipes what it gives up and copies independently.
#include "sdk/keys/secure_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace veln::keys {
namespace {

TEST(SecureBuffer, ShrinkingWipesTheTail) {
  SecureBytes buffer = SecureBytes::WithCapacity(8);
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
  buffer.Append(bytes);
  buffer.SetSize(2);
  EXPECT_EQ(buffer.size(), 2u);
  EXPECT_EQ(buffer.capacity(), 8u);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(buffer.data()[i], 0) << i;
}

TEST(SecureBuffer, CloneIsIndependentAndMoveEmptiesTheSource) {
  const std::vector<std::uint8_t> bytes = {9, 8, 7};
  SecureBytes original = SecureBytes::CopyOf(bytes);
  SecureBytes clone = original.Clone();
  clone[0] = 0;
  EXPECT_EQ(original[0], 9);
  EXPECT_NE(clone.data(), original.data());

  SecureBytes moved = std::move(original);
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): moved-from state is defined
  EXPECT_EQ(original.capacity(), 0u);
}

TEST(SecureBuffer, SizedBuffersStartZeroed) {
  const SecureBuffer<char16_t> units(4);
  for (std::size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i], 0);
}

}  // namespace
}  // namespace veln::keys
