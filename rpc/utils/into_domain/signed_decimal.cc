/*
 * Parses signed decimal text into a 128-bit integer and describes the ways that can fail. The
 * parser strips one sign, then folds in the digits with overflow checks, and reports a failure as
 * a kind that the error class renders as text.
 */
#include "rpc/utils/into_domain/signed_decimal.h"

namespace veln::rpc::utils {
namespace {

Unexpected<IntegerParseError> Fail(IntegerParseError::Kind kind) {
  return Err(IntegerParseError(kind));
}

}  // namespace

std::string IntegerParseError::message() const {
  switch (kind_) {
    case Kind::kEmpty:
      return "cannot parse integer from empty string";
    case Kind::kInvalidDigit:
      return "invalid digit found in string";
    case Kind::kPositiveOverflow:
      return "number too large to fit in target type";
    case Kind::kNegativeOverflow:
      break;
  }
  return "number too small to fit in target type";
}

std::string IntegerParseError::debug_string() const {
  std::string_view name = "NegOverflow";
  switch (kind_) {
    case Kind::kEmpty:
      name = "Empty";
      break;
    case Kind::kInvalidDigit:
      name = "InvalidDigit";
      break;
    case Kind::kPositiveOverflow:
      name = "PosOverflow";
      break;
    case Kind::kNegativeOverflow:
      break;
  }
  return "ParseIntError { kind: " + std::string(name) + " }";
}

// A negative number is accumulated downwards so that the smallest value, whose magnitude has no
// positive counterpart, is reachable.
Result<__int128, IntegerParseError> ParseSignedDecimal128(std::string_view text) {
  using Kind = IntegerParseError::Kind;
  if (text.empty()) return Fail(Kind::kEmpty);
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  // A lone sign is an invalid digit, whereas text that was empty from the start is the empty kind.
  if (text.empty()) return Fail(Kind::kInvalidDigit);
  __int128 value = 0;
  for (const char c : text) {
    // A second sign is caught here too, so "+-5" is an invalid digit.
    if (c < '0' || c > '9') return Fail(Kind::kInvalidDigit);
    const int digit = c - '0';
    const Kind overflow = negative ? Kind::kNegativeOverflow : Kind::kPositiveOverflow;
    // The builtins return true when the exact result does not fit. For "-12" the value goes 0, -1,
    // -10, -12, with each digit subtracted.
    if (__builtin_mul_overflow(value, 10, &value)) return Fail(overflow);
    if (negative ? __builtin_sub_overflow(value, digit, &value)
                 : __builtin_add_overflow(value, digit, &value)) {
      return Fail(overflow);
    }
  }
  return value;
}

}  // namespace veln::rpc::utils
