// The embedding argument of the model and data submissions: its values, already converted from
// Python floats, as a one-dimensional tensor.
#pragma once

#include <vector>

#include "common/result.h"
#include "python/converters/argument_error.h"
#include "types/tensor/tensor.h"

namespace veln::py {

// The tensor of shape [n] holding the n values in order; no values fail with "Embedding cannot be
// empty".
Result<types::VelnTensor, ArgumentError> parse_embedding_vec(std::vector<float> values);

}  // namespace veln::py
