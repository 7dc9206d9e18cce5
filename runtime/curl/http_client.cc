#include "runtime/curl/http_client.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <strings.h>

#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

#include "runtime/curl/easy_handle_pool.h"

namespace veln::runtime::curl {
namespace {

constexpr char kAllowedProtocols[] = "http,https";
constexpr char kNotHttp2[] = "the server did not answer over HTTP/2";

// libcurl is started once per process and never stopped: pooled handles may outlive any one
// client.
Status<HttpError> StartCurl() {
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (started != CURLE_OK) return Err(std::string(curl_easy_strerror(started)));
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if ((info->features & CURL_VERSION_HTTP2) == 0) {
    return Err(std::string("libcurl was built without HTTP/2"));
  }
  if ((info->features & CURL_VERSION_ZSTD) == 0) {
    return Err(std::string("libcurl was built without zstd"));
  }
  return {};
}

// What one transfer's callbacks see. Lives on the requesting thread's stack for the transfer.
struct Transfer {
  CURL* easy = nullptr;
  std::vector<std::uint8_t> body;
  std::stop_token stop;
  curl_blob roots{};
  bool refused_protocol = false;  // the TLS handshake did not settle on HTTP/2
  char error[CURL_ERROR_SIZE] = {};
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    transfer->body.insert(transfer->body.end(), data, data + size * count);
  } catch (const std::bad_alloc&) {
    return 0;  // curl ends the transfer with a write error
  }
  return size * count;
}

// Makes the TLS handshake of a new connection offer HTTP/2 alone in ALPN; curl would add
// HTTP/1.1.
CURLcode OfferOnlyHttp2(CURL*, void* ssl_ctx, void*) {
  static constexpr unsigned char kH2[] = {2, 'h', '2'};
  return SSL_CTX_set_alpn_protos(static_cast<SSL_CTX*>(ssl_ctx), kH2, sizeof kH2) == 0
             ? CURLE_OK
             : CURLE_SSL_CONNECT_ERROR;
}

// Runs once the connection is up (TLS handshake done) and before the request is sent on it: a TLS
// connection on which ALPN did not choose HTTP/2 ends the transfer before anything is sent.
int RefuseUnlessHttp2(void* user, char*, char*, int, int) {
  auto* transfer = static_cast<Transfer*>(user);
  curl_tlssessioninfo* session = nullptr;
  if (curl_easy_getinfo(transfer->easy, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK ||
      session == nullptr || session->backend != CURLSSLBACKEND_OPENSSL ||
      session->internals == nullptr) {
    return CURL_PREREQFUNC_OK;  // clear text
  }
  const unsigned char* chosen = nullptr;
  unsigned int length = 0;
  SSL_get0_alpn_selected(static_cast<SSL*>(session->internals), &chosen, &length);
  if (std::string_view(reinterpret_cast<const char*>(chosen), chosen ? length : 0) == "h2") {
    return CURL_PREREQFUNC_OK;
  }
  transfer->refused_protocol = true;
  return CURL_PREREQFUNC_ABORT;
}

// Whether an https transfer may go through an HTTPS proxy. The ALPN offer is set on every TLS
// context curl makes for a transfer, the proxy's included, and a proxy needs curl's own offer; so
// with such a proxy the offer stays curl's and RefuseUnlessHttp2 alone keeps HTTP/1.1 out.
bool MayUseHttpsProxy() {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && strncasecmp(value, "https://", 8) == 0) return true;
  }
  return false;
}

int AbortWhenStopped(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

std::string OriginOf(const url::Url& url) {
  std::string origin(url.scheme());
  origin += "://";
  origin += url.host().value_or("");
  if (url.port()) origin += ":" + std::to_string(*url.port());
  return origin;
}

// Sets every option of a transfer; the first option curl refuses ends it with that code.
CURLcode Configure(CURL* easy, const url::Url& url, std::chrono::milliseconds timeout,
                   Transfer& transfer) {
  CURLcode code = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, transfer.error);
  set(CURLOPT_URL, url.href().c_str());
  // The URL is already resolved under the URL Standard; curl must not rewrite its path.
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2_PRIOR_KNOWLEDGE));
  // Through an HTTP proxy, a tunnel (CONNECT): otherwise curl would send the request to the proxy
  // itself, in HTTP/1.1.
  set(CURLOPT_HTTPPROXYTUNNEL, 1L);
  set(CURLOPT_PREREQFUNCTION, &RefuseUnlessHttp2);
  set(CURLOPT_PREREQDATA, static_cast<void*>(&transfer));
  if (url.scheme() == "https" && !MayUseHttpsProxy()) {
    set(CURLOPT_SSL_CTX_FUNCTION, &OfferOnlyHttp2);
  }
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_MAXCONNECTS, 1L);  // one live connection per pooled handle
  // libcurl 7.88 (Debian 12) sends nothing on a reused clear-text HTTP/2 connection opened with
  // prior knowledge and fails the transfer, so such connections serve one request each.
  if (url.scheme() == "http") set(CURLOPT_FORBID_REUSE, 1L);
  set(CURLOPT_ACCEPT_ENCODING, "zstd");
  // Only the given roots: clear the build's default CA file and directory, for the server and for
  // an HTTPS proxy alike.
  set(CURLOPT_CAINFO, static_cast<char*>(nullptr));
  set(CURLOPT_CAPATH, static_cast<char*>(nullptr));
  set(CURLOPT_CAINFO_BLOB, &transfer.roots);
  set(CURLOPT_PROXY_CAINFO, static_cast<char*>(nullptr));
  set(CURLOPT_PROXY_CAPATH, static_cast<char*>(nullptr));
  set(CURLOPT_PROXY_CAINFO_BLOB, &transfer.roots);
  set(CURLOPT_WRITEFUNCTION, &AppendBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  if (transfer.stop.stop_possible()) {
    set(CURLOPT_XFERINFOFUNCTION, &AbortWhenStopped);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    set(CURLOPT_NOPROGRESS, 0L);
  }
  return code;
}

std::string ErrorText(CURLcode code, const Transfer& transfer) {
  return transfer.error[0] != '\0' ? std::string(transfer.error)
                                   : std::string(curl_easy_strerror(code));
}

}  // namespace

Result<std::unique_ptr<HttpClient>, HttpError> HttpClient::Create(HttpClientSettings settings) {
  VELN_CHECK(StartCurl());
  return std::unique_ptr<HttpClient>(new HttpClient(std::move(settings)));
}

HttpClient::HttpClient(HttpClientSettings settings)
    : settings_(std::move(settings)),
      pool_(std::make_unique<internal::EasyHandlePool>(settings_.max_idle_connections_per_host)) {}

HttpClient::~HttpClient() = default;

Result<HttpResponse, HttpError> HttpClient::Get(const url::Url& url,
                                                std::optional<std::chrono::milliseconds> timeout,
                                                std::stop_token stop) const {
  const std::string origin = OriginOf(url);
  internal::EasyHandle handle = pool_->Take(origin);
  if (!handle) return Err(std::string("libcurl could not create a transfer"));

  Transfer transfer;
  transfer.easy = handle.get();
  transfer.stop = std::move(stop);
  static const std::string kNoRoots;
  const std::string& roots = settings_.trusted_roots_pem ? *settings_.trusted_roots_pem : kNoRoots;
  transfer.roots = {const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
  CURL* easy = handle.get();
  CURLcode code = Configure(easy, url, timeout.value_or(settings_.timeout), transfer);
  if (code == CURLE_OK) code = curl_easy_perform(easy);
  long status = 0;
  long version = CURL_HTTP_VERSION_NONE;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
  pool_->GiveBack(origin, std::move(handle));

  if (transfer.refused_protocol) return Err(std::string(kNotHttp2));
  if (status == 0) return Err(ErrorText(code, transfer));
  if (version != CURL_HTTP_VERSION_2_0) return Err(std::string(kNotHttp2));
  HttpResponse response;
  response.status = static_cast<std::uint16_t>(status);
  if (code == CURLE_OK) {
    response.body = std::move(transfer.body);
  } else {
    response.body = Err(ErrorText(code, transfer));
  }
  return response;
}

}  // namespace veln::runtime::curl
