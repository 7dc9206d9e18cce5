/*
 * Maps gRPC status codes to their texts through one table indexed by the code's number. Both
 * lookups go through TextsOf, which first passes the code through CodeFromValue, so the range
 * check lives in one place.
 */
#include "rpc/transport/status_code.h"

#include <array>
#include <cstddef>

namespace veln::rpc::transport {
namespace {

struct CodeTexts {
  std::string_view name;
  std::string_view description;
};

// The position is the code's number: "Ok" is 0, "NotFound" 5 and "Unauthenticated" 16. Moving an
// entry would give codes the wrong texts without a compile error.
constexpr std::array<CodeTexts, 17> kCodes{{
    {"Ok", "The operation completed successfully"},
    {"Cancelled", "The operation was cancelled"},
    {"Unknown", "Unknown error"},
    {"InvalidArgument", "Client specified an invalid argument"},
    {"DeadlineExceeded", "Deadline expired before operation could complete"},
    {"NotFound", "Some requested entity was not found"},
    {"AlreadyExists", "Some entity that we attempted to create already exists"},
    {"PermissionDenied", "The caller does not have permission to execute the specified operation"},
    {"ResourceExhausted", "Some resource has been exhausted"},
    {"FailedPrecondition", "The system is not in a state required for the operation's execution"},
    {"Aborted", "The operation was aborted"},
    {"OutOfRange", "Operation was attempted past the valid range"},
    {"Unimplemented", "Operation is not implemented or not supported"},
    {"Internal", "Internal error"},
    {"Unavailable", "The service is currently unavailable"},
    {"DataLoss", "Unrecoverable data loss or corruption"},
    {"Unauthenticated", "The request does not have valid authentication credentials"},
}};

// A value cast into StatusCode from outside 0 to 16 reads as Unknown rather than past the table.
const CodeTexts& TextsOf(StatusCode code) {
  return kCodes[static_cast<std::size_t>(CodeFromValue(static_cast<std::int64_t>(code)))];
}

}  // namespace

// The bound is the table's size, so 16 is cast as it is, while 17 and -1 become kUnknown.
StatusCode CodeFromValue(std::int64_t value) {
  if (value < 0 || value >= static_cast<std::int64_t>(kCodes.size())) return StatusCode::kUnknown;
  return static_cast<StatusCode>(value);
}

// The view points into a string literal, so it stays valid for the life of the program.
std::string_view CodeName(StatusCode code) { return TextsOf(code).name; }

std::string_view CodeDescription(StatusCode code) { return TextsOf(code).description; }

}  // namespace veln::rpc::transport
