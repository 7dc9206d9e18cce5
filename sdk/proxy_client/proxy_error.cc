/*
 * Builds an error's display text from its kind, using only the fields which that kind's factory
 * fills in.
 */
#include "sdk/proxy_client/proxy_error.h"

namespace veln::sdk::proxy_client {

std::string ProxyError::message() const {
  // There is no default case, so compilers can warn when a new kind lacks a text.
  switch (kind_) {
    case Kind::kNoValidators:
      return "No validators have proxy addresses configured";
    case Kind::kAllValidatorsFailed:
      return "All " + std::to_string(count_) + " validators failed, last error: " + text_;
    case Kind::kClientBuild:
      return "Failed to build HTTP client: " + text_;
    case Kind::kNetwork:
      return "Network error: " + text_;
    case Kind::kValidatorStatus:
      return "Validator returned error " + std::to_string(status_) + ": " + text_;
    case Kind::kInvalidProxyAddress:
      return "Invalid proxy address format: " + text_;
  }
  // Reached only if kind_ holds none of the listed values.
  return {};
}

}  // namespace veln::sdk::proxy_client
