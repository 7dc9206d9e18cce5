/*
 * Checks the three intent bytes by position; IntentByte::BcsRead calls the matching rule right
 * after reading its byte, and a refusal names the byte and the accepted values.
 */
#include "types/intent/intent.h"

#include <string>

namespace veln::types {
namespace {

constexpr std::uint8_t kMaxScope = 8;

bcs::Error InvalidValue(std::uint8_t byte, std::string_view expected) {
  return bcs::Error("invalid value: " + std::to_string(byte) + ", expected " + std::string(expected));
}

}  // namespace

Status<bcs::Error> ScopeRule::Check(std::uint8_t byte) {
  if (byte <= kMaxScope) return {};
  // The list is built from kMaxScope, so the message follows the bound: byte 9 is refused with
  // "expected one of: 0, 1, 2" and so on up to 8.
  std::string expected = "one of: ";
  for (std::uint8_t scope = 0; scope <= kMaxScope; ++scope) {
    if (scope > 0) expected += ", ";
    expected += std::to_string(scope);
  }
  return Err(InvalidValue(byte, expected));
}

Status<bcs::Error> VersionRule::Check(std::uint8_t byte) {
  if (byte == 0) return {};
  return Err(InvalidValue(byte, "0"));
}

Status<bcs::Error> AppIdRule::Check(std::uint8_t byte) {
  if (byte <= 1) return {};
  return Err(InvalidValue(byte, "0 or 1"));
}

}  // namespace veln::types
