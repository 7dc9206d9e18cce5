/*
 * Converts by scaling in double arithmetic, so counts above 2^53 shannons may be rounded.
 */
#include "python/amount.h"

#include <cmath>
#include <limits>

namespace veln::py {

std::uint64_t VelnToShannons(double veln) {
  const double shannons = veln * kShannonsPerVeln;
  if (std::isnan(shannons) || shannons < 0) return 0;
  // The literal is 2^64, the first double too large for the cast below, which would be undefined
  // for it.
  if (shannons >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(shannons);
}

double ShannonsToVeln(std::uint64_t shannons) {
  return static_cast<double>(shannons) / kShannonsPerVeln;
}

}  // namespace veln::py
