// HttpClient: a blocking HTTP/2 GET client over libcurl with a connection pool, for fetching blobs
// from validator proxies. Callers run it on the runtime's blocking pool; one client serves any
// number of threads at once, each request using its own pooled connection.
//
// What it speaks, whatever the environment says:
// - HTTP/2 only: http URLs open HTTP/2 directly (prior knowledge, no HTTP/1.1 upgrade); over https
//   ALPN offers HTTP/2 alone (curl's own offer, which adds HTTP/1.1, only where an HTTPS proxy may
//   be in the way), and a connection on which the server did not choose HTTP/2 is refused before
//   the request is sent on it.
// - Only the schemes http and https (also on redirects); any other URL is refused before a
//   connection is made.
// - TLS trusts exactly the roots given in the settings, never the environment or the OS store.
// - zstd-encoded response bodies are decoded.
// - The standard proxy environment variables (http_proxy, https_proxy, all_proxy, no_proxy) are
//   honoured; an HTTP proxy is asked for a tunnel (CONNECT), through which HTTP/2 runs end to end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "common/text_error.h"
#include "url/url.h"

namespace veln::runtime::curl {

namespace internal {
class EasyHandlePool;
}

struct HttpClientSettings {
  // The time-out of a request that gives none of its own.
  std::chrono::milliseconds timeout{std::chrono::seconds(600)};
  // Idle connections kept per origin (scheme, host and port) between requests.
  std::size_t max_idle_connections_per_host = 10;
  // PEM certificates: the only roots TLS trusts (none when null). Shared, since every client of
  // a process usually trusts the same quarter megabyte of them.
  std::shared_ptr<const std::string> trusted_roots_pem;
};

// Why an exchange gave no usable answer: curl's text for the transfer (refused connection, TLS
// failure, time-out, a refused URL, a stop) or the client's own (a libcurl without HTTP/2 or zstd,
// a server that did not answer over HTTP/2).
using HttpError = TextError<struct HttpErrorTag>;

struct HttpResponse {
  std::uint16_t status = 0;
  // The whole (decoded) body, or why it could not be read after the status had arrived.
  Result<std::vector<std::uint8_t>, HttpError> body = std::vector<std::uint8_t>{};
};

class HttpClient {
 public:
  // Fails, with curl's or its own text, when libcurl cannot start or lacks HTTP/2 or zstd.
  static Result<std::unique_ptr<HttpClient>, HttpError> Create(HttpClientSettings settings);

  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends GET with no body and no headers of the caller's. The time-out (the settings' one when
  // absent) covers connecting, sending and receiving the whole body. A stop request aborts the
  // transfer within about a second. The error is curl's text when no response arrived (refused
  // connection, TLS failure, time-out, a refused URL, a stop).
  Result<HttpResponse, HttpError> Get(const url::Url& url,
                                      std::optional<std::chrono::milliseconds> timeout,
                                      std::stop_token stop = {}) const;

 private:
  explicit HttpClient(HttpClientSettings settings);

  HttpClientSettings settings_;
  std::unique_ptr<internal::EasyHandlePool> pool_;
};

}  // namespace veln::runtime::curl
