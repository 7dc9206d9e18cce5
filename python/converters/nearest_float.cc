#include "python/converters/nearest_float.h"

#include <cmath>
#include <limits>

namespace veln::py {

float NearestFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (!std::isfinite(value) || std::fabs(value) <= kLargest) return static_cast<float>(value);
  // Half a unit in the last place above the largest float: from there on, nearest rounding (ties
  // to even, and the largest float's last bit is odd) gives infinity.
  constexpr double kHalfUlpAboveLargest = kLargest + 0x1p103;
  const float magnitude = std::fabs(value) >= kHalfUlpAboveLargest
                              ? std::numeric_limits<float>::infinity()
                              : std::numeric_limits<float>::max();
  return value < 0 ? -magnitude : magnitude;
}

}  // namespace veln::py
