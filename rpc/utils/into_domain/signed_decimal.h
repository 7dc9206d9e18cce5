// Signed 128-bit integers from decimal text: an optional single "+" or "-", then one or more ASCII
// digits and nothing else. Failures carry the integer parser's usual texts.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace veln::rpc::utils {

class IntegerParseError {
 public:
  enum class Kind { kEmpty, kInvalidDigit, kPositiveOverflow, kNegativeOverflow };

  explicit IntegerParseError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  // "cannot parse integer from empty string", "invalid digit found in string", "number too large
  // to fit in target type" or "number too small to fit in target type".
  std::string message() const;
  // `ParseIntError { kind: InvalidDigit }` and so on.
  std::string debug_string() const;

  friend bool operator==(const IntegerParseError&, const IntegerParseError&) = default;

 private:
  Kind kind_;
};

// Characters are judged from left to right and the first problem is reported, so a text that
// overflows before a bad character fails as an overflow.
Result<__int128, IntegerParseError> ParseSignedDecimal128(std::string_view text);

}  // namespace veln::rpc::utils
