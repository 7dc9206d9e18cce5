/*
 * Builds a client over a fixed list of endpoints and fetches one path from them with failover.
 * Both factories end in New, which refuses an empty list before it creates the HTTP client. A
 * fetch walks the endpoints in shuffled order, joins the path to each URL and hands the result to
 * FetchFrom, which turns a transport error, an unreadable body or a non-2xx status into a
 * ProxyError. Each failure's text replaces the one before it, so the final error carries only the
 * last.
 */
#include "sdk/proxy_client/proxy_client.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "common/encoding/utf8.h"
#include "runtime/curl/http_client.h"
#include "runtime/log.h"
#include "runtime/tls/root_certificates.h"
#include "types/debug/write.h"

namespace veln::sdk::proxy_client {
namespace {

// The compiled-in roots, one copy for every client of the process.
std::shared_ptr<const std::string> CompiledInRoots() {
  // Initialised once even when threads race here; later calls only copy the pointer, not the PEM
  // text.
  static const auto roots = std::make_shared<const std::string>(runtime::tls::RootCertificates());
  return roots;
}

constexpr std::string_view kLogTarget = "sdk::proxy_client";
constexpr std::size_t kMaxIdleConnectionsPerHost = 10;

// Validators are tried in a uniformly random order, drawn anew for every fetch.
std::vector<const ProxyEndpoint*> ShuffledOrder(const std::vector<ProxyEndpoint>& validators) {
  // The generator is not synchronised, so each thread seeds and keeps its own; a shared one would
  // be a data race between concurrent fetches.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::vector<const ProxyEndpoint*> order;
  order.reserve(validators.size());
  // The pointers refer into the client's own list, so the client must outlive the fetch.
  for (const ProxyEndpoint& endpoint : validators) order.push_back(&endpoint);
  std::shuffle(order.begin(), order.end(), generator);
  return order;
}

std::string KeyText(const ProxyEndpoint& endpoint) {
  return types::debug::ToString(endpoint.authority_key);
}

// 299 passes and 300 does not, so a redirect status that reaches this check counts as a failure.
bool IsSuccess(std::uint16_t status) { return status >= 200 && status <= 299; }

}  // namespace

ProxyClient::ProxyClient(std::vector<ProxyEndpoint> validators, ProxyConfig config,
                         std::shared_ptr<const runtime::curl::HttpClient> http)
    : validators_(std::move(validators)), config_(config), http_(std::move(http)) {}

Result<ProxyClient, ProxyError> ProxyClient::from_url(std::string_view url) {
  Result<url::Url, url::ParseError> parsed = url::Parse(url);
  if (!parsed.ok()) {
    return Err(ProxyError::InvalidProxyAddress(std::string(url) + ": " +
                                               std::string(url::Message(parsed.error()))));
  }
  std::vector<ProxyEndpoint> validators;
  validators.push_back(ProxyEndpoint{std::move(parsed).value(), types::AuthorityPublicKeyBytes()});
  return New(std::move(validators), ProxyConfig());
}

Result<ProxyClient, ProxyError> ProxyClient::New(std::vector<ProxyEndpoint> validators,
                                                 ProxyConfig config) {
  if (validators.empty()) return Err(ProxyError::NoValidators());
  runtime::curl::HttpClientSettings settings;
  settings.timeout = config.client_timeout;
  settings.max_idle_connections_per_host = kMaxIdleConnectionsPerHost;
  settings.trusted_roots_pem = CompiledInRoots();
  auto http = runtime::curl::HttpClient::Create(std::move(settings));
  if (!http.ok()) return Err(ProxyError::ClientBuild(http.error().message()));
  return ProxyClient(std::move(validators), config, std::move(http).value());
}

Result<std::vector<std::uint8_t>, ProxyError> ProxyClient::FetchFrom(const url::Url& url,
                                                                     std::stop_token stop) const {
  auto response = http_->Get(url, config_.request_timeout, std::move(stop));
  if (!response.ok()) return Err(ProxyError::Network(response.error().message()));
  runtime::curl::HttpResponse& answer = response.value();
  if (IsSuccess(answer.status)) {
    // A 2xx status whose body broke off is still a failure, so the caller moves on to the next
    // validator instead of returning partial data.
    if (!answer.body.ok()) return Err(ProxyError::Network(answer.body.error().message()));
    return std::move(answer.body).value();
  }
  // An error body that cannot be read counts as empty; invalid UTF-8 becomes U+FFFD.
  std::string text;
  if (answer.body.ok()) {
    const std::vector<std::uint8_t>& body = answer.body.value();
    text = ToValidUtf8(
        std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  }
  return Err(ProxyError::ValidatorStatus(answer.status, std::move(text)));
}

Result<std::vector<std::uint8_t>, ProxyError> ProxyClient::fetch_with_retry(
    std::string_view path, std::stop_token stop) const {
  std::string last_error;
  std::size_t attempts = 0;
  for (const ProxyEndpoint* endpoint : ShuffledOrder(validators_)) {
    if (stop.stop_requested()) break;
    // Counted before the join, so an endpoint whose URL cannot take the path is included in the
    // total.
    ++attempts;
    Result<url::Url, url::ParseError> target = endpoint->url.Join(path);
    if (!target.ok()) {
      last_error = "Invalid URL: " + std::string(url::Message(target.error()));
      continue;
    }
    // The token is passed as a copy because later rounds still need it.
    auto body = FetchFrom(target.value(), stop);
    if (body.ok()) {
      runtime::Log(runtime::Level::kInfo, kLogTarget, [&] {
        return "Successfully fetched " + std::to_string(body.value().size()) +
               " bytes from validator " + KeyText(*endpoint);
      });
      return body;
    }
    if (stop.stop_requested()) break;  // the request was dropped, not refused
    // The whole display text is kept, prefix included: if the last of two validators answers 503
    // with body "busy", the caller sees "All 2 validators failed, last error: Validator returned
    // error 503: busy".
    last_error = body.error().message();
    runtime::Log(runtime::Level::kWarn, kLogTarget, [&] {
      return "Failed to fetch from validator " + KeyText(*endpoint) + ": " + last_error;
    });
  }
  // A stop also ends up here; if it came before the first request, the count is 0 and the text
  // empty.
  return Err(ProxyError::AllValidatorsFailed(attempts, std::move(last_error)));
}

}  // namespace veln::sdk::proxy_client
