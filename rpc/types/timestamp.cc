/*
 * Converts a signed seconds and nanoseconds pair into unsigned milliseconds. Negative parts are
 * refused first, the sum is then formed in 128 bits, and only a result that fits 64 bits is
 * narrowed. Each of the three refusals carries the same cause and differs only in the field it
 * names.
 */
#include "rpc/types/timestamp.h"

#include <limits>

namespace veln::rpc::types {
namespace {

using utils::ErrorCause;
using utils::TryFromProtoError;

// The integer conversion error, as the standard conversions of signed to unsigned numbers name it.
TryFromProtoError OutOfRange(std::string_view field) {
  return TryFromProtoError::invalid(
      field, ErrorCause("out of range integral type conversion attempted", "TryFromIntError(())"));
}

}  // namespace

Result<std::uint64_t, TryFromProtoError> TimestampMillis(const proto::Timestamp& timestamp) {
  // Both sign checks must come before the casts below, which would turn a negative number into a
  // huge unsigned one.
  if (timestamp.seconds < 0) return Err(OutOfRange(proto::kFieldName<&proto::Timestamp::seconds>));
  if (timestamp.nanos < 0) return Err(OutOfRange(proto::kFieldName<&proto::Timestamp::nanos>));
  constexpr unsigned __int128 kNanosPerSecond = 1'000'000'000;
  constexpr unsigned __int128 kNanosPerMilli = 1'000'000;
  const auto seconds = static_cast<unsigned __int128>(timestamp.seconds);
  // For 5 seconds and 1,234,567,890 nanoseconds, one whole second carries over and 234
  // milliseconds remain, giving 6234.
  const auto nanos = static_cast<unsigned __int128>(timestamp.nanos);
  // At most (2^63 - 1) * 1000 + 2 * 1000: no 128-bit overflow.
  const unsigned __int128 millis =
      (seconds + nanos / kNanosPerSecond) * 1000 + (nanos % kNanosPerSecond) / kNanosPerMilli;
  // The last time that fits is 18446744073709551 seconds with 615,999,999 nanoseconds; one
  // nanosecond more makes 616 milliseconds and fails.
  if (millis > std::numeric_limits<std::uint64_t>::max()) return Err(OutOfRange("seconds + nanos"));
  return static_cast<std::uint64_t>(millis);
}

}  // namespace veln::rpc::types
