/*
 * Splits comma-separated text into mask paths in one left-to-right scan.
 */
#include "rpc/utils/fields/field_mask_util.h"

#include <algorithm>
#include <string>

namespace veln::rpc::utils {

proto::FieldMask FieldMaskUtil::from_str(std::string_view text) {
  proto::FieldMask mask;
  std::size_t start = 0;
  while (start <= text.size()) {
    // After the last comma the piece runs to the text's end; start then becomes size + 1 and the
    // loop stops.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) mask.paths.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return mask;
}

}  // namespace veln::rpc::utils
