#include "python/converters/embedding.h"

#include <cstdint>
#include <utility>

namespace veln::py {

Result<types::VelnTensor, ArgumentError> parse_embedding_vec(std::vector<float> values) {
  if (values.empty()) return Err(ArgumentError{"Embedding cannot be empty"});
  const std::uint64_t count = values.size();
  // A shape of one dimension equal to the number of values always matches.
  return types::VelnTensor::create(std::move(values), {count}).value();
}

}  // namespace veln::py
