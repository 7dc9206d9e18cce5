// ProxyClient: fetches a blob (a model's encrypted weights, a target's submitted data) by path from
// validators' HTTP proxies. A fetch tries the validators once each, in a fresh random order, and
// returns the first complete 2xx body; every failure of one validator is logged and the next one
// is tried.
//
// A client is immutable once built and holds no lock. Copies share one HTTP client and its
// connection pool (HTTP/2 only, at most 10 idle connections per host, compiled-in TLS roots, the
// proxy environment variables honoured) and copy the endpoint list and the settings, so any number
// of copies may fetch at the same time from any threads.
//
// fetch_with_retry blocks its thread for up to validators × request_timeout: the operation layer
// runs it on the runtime's blocking pool, and may pass a stop token to drop the request in flight
// when the operation is cancelled: a stopped fetch aborts its request, tries no further validator
// and logs nothing more; its result is meant to be dropped.
//
// Log events, target "sdk::proxy_client": INFO "Successfully fetched {} bytes from validator {}"
// and WARN "Failed to fetch from validator {}: {}", naming the validator by its authority key text.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "sdk/proxy_client/proxy_error.h"
#include "types/crypto/bls.h"
#include "url/url.h"

namespace veln::runtime::curl {
class HttpClient;
}

namespace veln::sdk::proxy_client {

// One validator's proxy.
struct ProxyEndpoint {
  url::Url url;  // the base URL that request paths are resolved against
  // Only names the validator in log lines ("k#" and 192 hex digits); all zeros for an endpoint
  // made from a bare URL.
  types::AuthorityPublicKeyBytes authority_key;
};

struct ProxyConfig {
  // Bounds each request: connecting, sending and receiving the whole body.
  std::chrono::milliseconds request_timeout = std::chrono::seconds(30);
  // The HTTP client's own time-out, for requests without one of their own.
  std::chrono::milliseconds client_timeout = std::chrono::seconds(600);
};

class ProxyClient {
 public:
  // A client with the one endpoint `url` (zero authority key) and the default settings. A text that
  // is not a URL gives InvalidProxyAddress "{url}: {parser message}".
  static Result<ProxyClient, ProxyError> from_url(std::string_view url);

  // NoValidators for an empty list; ClientBuild when the HTTP client cannot be made.
  static Result<ProxyClient, ProxyError> New(std::vector<ProxyEndpoint> validators,
                                             ProxyConfig config);

  // GETs `path` resolved against each endpoint's URL (a path starting with "/" replaces the base's
  // path, query and fragment) until one answers 2xx with a whole body. When all fail:
  // AllValidatorsFailed with the number tried and the last error's text.
  Result<std::vector<std::uint8_t>, ProxyError> fetch_with_retry(std::string_view path,
                                                                 std::stop_token stop = {}) const;

  const std::vector<ProxyEndpoint>& validators() const { return validators_; }
  const ProxyConfig& config() const { return config_; }

 private:
  ProxyClient(std::vector<ProxyEndpoint> validators, ProxyConfig config,
              std::shared_ptr<const runtime::curl::HttpClient> http);

  // One request to one endpoint.
  Result<std::vector<std::uint8_t>, ProxyError> FetchFrom(const url::Url& url,
                                                          std::stop_token stop) const;

  std::vector<ProxyEndpoint> validators_;  // never empty
  ProxyConfig config_;
  std::shared_ptr<const runtime::curl::HttpClient> http_;
};

}  // namespace veln::sdk::proxy_client
