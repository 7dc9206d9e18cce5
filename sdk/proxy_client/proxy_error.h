// ProxyError: why the validator proxy client could not be built or could not fetch a blob. Its
// message() is the text the Python caller finally sees; every kind has a fixed template:
//   NoValidators         "No validators have proxy addresses configured"
//   AllValidatorsFailed  "All {count} validators failed, last error: {text}"
//   ClientBuild          "Failed to build HTTP client: {text}"
//   Network              "Network error: {text}"
//   ValidatorStatus      "Validator returned error {status}: {text}"
//   InvalidProxyAddress  "Invalid proxy address format: {text}"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace veln::sdk::proxy_client {

class ProxyError {
 public:
  enum class Kind {
    kNoValidators,
    kAllValidatorsFailed,
    kClientBuild,
    kNetwork,
    kValidatorStatus,
    kInvalidProxyAddress,
  };

  static ProxyError NoValidators() { return ProxyError(Kind::kNoValidators, 0, 0, {}); }
  static ProxyError AllValidatorsFailed(std::size_t count, std::string last_error) {
    return ProxyError(Kind::kAllValidatorsFailed, count, 0, std::move(last_error));
  }
  static ProxyError ClientBuild(std::string text) {
    return ProxyError(Kind::kClientBuild, 0, 0, std::move(text));
  }
  static ProxyError Network(std::string text) {
    return ProxyError(Kind::kNetwork, 0, 0, std::move(text));
  }
  static ProxyError ValidatorStatus(std::uint16_t status, std::string body_text) {
    return ProxyError(Kind::kValidatorStatus, 0, status, std::move(body_text));
  }
  static ProxyError InvalidProxyAddress(std::string text) {
    return ProxyError(Kind::kInvalidProxyAddress, 0, 0, std::move(text));
  }

  Kind kind() const { return kind_; }
  // AllValidatorsFailed: how many validators were tried.
  std::size_t count() const { return count_; }
  // ValidatorStatus: the HTTP status.
  std::uint16_t status() const { return status_; }
  // The kind's text field: the last error, the HTTP client's or URL parser's text, the body text.
  const std::string& text() const { return text_; }

  // The display text.
  std::string message() const;

  friend bool operator==(const ProxyError&, const ProxyError&) = default;

 private:
  ProxyError(Kind kind, std::size_t count, std::uint16_t status, std::string text)
      : kind_(kind), count_(count), status_(status), text_(std::move(text)) {}

  Kind kind_;
  std::size_t count_;
  std::uint16_t status_;
  std::string text_;
};

}  // namespace veln::sdk::proxy_client
