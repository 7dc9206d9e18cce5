// The amount rule between VELN, as Python floats, and shannons, the on-chain unsigned 64-bit
// count (1 VELN = 1,000,000,000 shannons). Converting to shannons never fails: it truncates
// toward zero and saturates.
#pragma once

#include <cstdint>

namespace veln::py {

inline constexpr double kShannonsPerVeln = 1e9;

// NaN and negative amounts give 0, amounts of 2^64 shannons or more give 2^64 - 1.
std::uint64_t VelnToShannons(double veln);
double ShannonsToVeln(std::uint64_t shannons);

}  // namespace veln::py
