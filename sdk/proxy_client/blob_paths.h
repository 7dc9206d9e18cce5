// The request paths of the blobs that validator proxies serve, for ProxyClient::fetch_with_retry:
// "/model/" or "/data/" followed by the object ID's text ("0x" and 64 lowercase hex digits), so an
// ID given in a short or upper-case form is requested in its full lower-case form.
#pragma once

#include <string>

#include "types/object/object_id.h"

namespace veln::sdk::proxy_client {

// A model's encrypted weights.
inline std::string ModelPath(const types::ObjectID& model_id) {
  return "/model/" + model_id.to_string();
}

// The data submitted for a target.
inline std::string SubmissionDataPath(const types::ObjectID& target_id) {
  return "/data/" + target_id.to_string();
}

}  // namespace veln::sdk::proxy_client
