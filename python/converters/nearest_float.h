// Python floats (doubles) into the 32-bit floats of scores and embeddings.
#pragma once

namespace veln::py {

// The nearest 32-bit float to `value`, ties to even; beyond the largest float this is the largest
// float or an infinity, as IEEE rounding gives (a plain cast is undefined there).
float NearestFloat(double value);

}  // namespace veln::py
