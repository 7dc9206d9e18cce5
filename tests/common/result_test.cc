/*
 * Exercises Result and Status through three small helpers: one makes a value or an error, the
 * other two pass that error on through the VELN_TRY and VELN_CHECK macros.
 */
#include "common/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace veln {
namespace {

Result<int, std::string> ParsePositive(int n) {
  if (n <= 0) return Err(std::string("not positive"));
  return n;
}

Result<int, std::string> DoubledPositive(int n) {
  // On failure the macro returns the error from this function, so the doubling below sees only a
  // positive v.
  VELN_TRY(int v, ParsePositive(n));
  return v * 2;
}

Status<std::string> RequirePositive(int n) {
  VELN_CHECK(ParsePositive(n));
  return {};
}

TEST(Result, CarriesValueOrError) {
  auto good = ParsePositive(3);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 3);
  auto bad = ParsePositive(0);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "not positive");
}

TEST(Result, TryPropagatesTheFirstError) {
  EXPECT_EQ(*DoubledPositive(4), 8);
  EXPECT_EQ(DoubledPositive(-1).error(), "not positive");
  EXPECT_TRUE(RequirePositive(1).ok());
  EXPECT_EQ(RequirePositive(0).error(), "not positive");
}

TEST(Result, HoldsMoveOnlyValues) {
  Result<std::unique_ptr<int>, std::string> r = std::make_unique<int>(7);
  // A unique_ptr cannot be copied, so the value has to be moved out of the result.
  std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 7);
}

TEST(ResultDeathTest, WrongAlternativeEndsTheProcess) {
  auto bad = ParsePositive(0);
  // The statement runs in a child process, so its abort does not end the test run.
  EXPECT_DEATH((void)bad.value(), "internal error");
}

}  // namespace
}  // namespace veln
