/*
 * Merges extra headers into a request's by erasing the matching names before appending; the other
 * order would erase the extra entries as well.
 */
#include "rpc/transport/metadata.h"

#include <algorithm>

namespace veln::rpc::transport {

Metadata MergeHeaders(Metadata request, const Metadata& extra) {
  const auto replaced = [&extra](const auto& entry) {
    return std::any_of(extra.begin(), extra.end(),
                       [&entry](const auto& header) { return header.first == entry.first; });
  };
  std::erase_if(request, replaced);
  request.insert(request.end(), extra.begin(), extra.end());
  return request;
}

}  // namespace veln::rpc::transport
