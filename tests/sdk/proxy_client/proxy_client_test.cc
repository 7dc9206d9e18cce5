// The validator proxy client against the HTTP/2 test server: bodies, error statuses and their
// texts, time-outs, zstd bodies, URL resolution, refused schemes, TLS for "HTTPS", several
// validators, and the log events.
#include "sdk/proxy_client/proxy_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zstd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "runtime/blocking.h"
#include "runtime/log.h"
#include "runtime/spawn.h"
#include "sdk/proxy_client/blob_paths.h"
#include "tests/runtime/on_exit.h"
#include "tests/support/http_test_server.h"
#include "tests/support/refusing_port.h"

namespace veln::sdk::proxy_client {
namespace {

using veln::test_support::RefusingPort;
using proxy_testing::HoldingListener;
using proxy_testing::ScopedEnv;
using proxy_testing::SilentListener;
using proxy_testing::TestServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Drives the proxy client over real local connections and judges it by three things: the body or
// error text a fetch returns, the log events it leaves, and what the listening side saw. ClientOf
// builds clients from URLs, FailureText reduces a failed fetch to its message, and RecordingSink
// collects events for exact comparison. The log sink is global, so tests that install one must
// remove it again. Validator order is random, so tests with two validators either repeat the fetch
// or accept both orders.
constexpr char kTarget[] = "sdk::proxy_client";

// Records the events of the proxy client's target.
class RecordingSink : public runtime::LogSink {
 public:
  // Events of other targets are dropped, so tests can compare the whole list of events exactly.
  bool Enabled(runtime::Level, std::string_view target) const override { return target == kTarget; }
  // Writes can come from several threads at once, hence the lock. The message is copied because
  // the view need not outlive the call.
  void Write(runtime::Level level, std::string_view, std::string_view message) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(level, std::string(message));
  }
  // Hands over the events and leaves the list empty, so a call returns just what was logged since
  // the previous one. Loops rely on this to judge one fetch at a time.
  std::vector<std::pair<runtime::Level, std::string>> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  // Guards events_.
  std::mutex mutex_;
  std::vector<std::pair<runtime::Level, std::string>> events_;
};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Gives a validator a key made of one repeated byte, so that KeyText can predict how it is named
// in the log.
types::AuthorityPublicKeyBytes KeyOf(std::uint8_t fill) {
  types::BlsPublicKey::Bytes bytes;
  bytes.fill(fill);
  return types::AuthorityPublicKeyBytes(bytes);
}

// The log name of KeyOf(fill).
std::string KeyText(std::uint8_t fill) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "k#";
  // The key has 96 bytes, each written as two hex digits, high half first: fill 1 gives k# and
  // then 01 repeated 96 times.
  for (int i = 0; i < 96; ++i) text += {kDigits[fill >> 4], kDigits[fill & 15]};
  return text;
}

url::Url UrlOf(const std::string& text) {
  auto url = url::Parse(text);
  EXPECT_TRUE(url.ok()) << text;
  return std::move(url).value();
}

ProxyClient ClientOf(std::vector<ProxyEndpoint> endpoints, ProxyConfig config = {}) {
  auto client = ProxyClient::New(std::move(endpoints), config);
  // The message is evaluated only when the expectation fails, so error() is not called on a client
  // that was built.
  EXPECT_TRUE(client.ok()) << client.error().message();
  return std::move(client).value();
}

// The single endpoint gets a default key, which shows up in the log as KeyText(0).
ProxyClient ClientOf(const std::string& base, ProxyConfig config = {}) {
  return ClientOf({ProxyEndpoint{UrlOf(base), types::AuthorityPublicKeyBytes()}}, config);
}

// An unexpected success comes back as text with its body, so the caller's comparison fails and
// shows what was fetched. For a failure the kind is checked here, which spares the callers from
// doing so.
std::string FailureText(const Result<std::vector<std::uint8_t>, ProxyError>& result) {
  if (result.ok()) return "success: " + Text(result.value());
  EXPECT_EQ(result.error().kind(), ProxyError::Kind::kAllValidatorsFailed);
  return result.error().message();
}

// Gives every test a fresh sink and its own running server. The sink is installed before the
// server starts and is taken out of the global slot in TearDown, so later tests do not log into
// it.
class ProxyClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::SetLogSink(sink_);
    VELN_START_TEST_SERVER(server_, std::vector<std::string>{});
  }
  void TearDown() override { runtime::SetLogSink(nullptr); }

  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::unique_ptr<TestServer> server_;
};

TEST(ProxyErrorTest, DisplayTexts) {
  // The edge rows are the largest 16-bit status, printed as 65535, and an empty body, which leaves
  // the text ending in a colon and a space.
  const std::vector<std::pair<ProxyError, std::string>> cases = {
      {ProxyError::NoValidators(), "No validators have proxy addresses configured"},
      {ProxyError::AllValidatorsFailed(3, "Network error: x"),
       "All 3 validators failed, last error: Network error: x"},
      {ProxyError::ClientBuild("no HTTP/2"), "Failed to build HTTP client: no HTTP/2"},
      {ProxyError::Network("refused"), "Network error: refused"},
      {ProxyError::ValidatorStatus(404, "gone"), "Validator returned error 404: gone"},
      {ProxyError::ValidatorStatus(65535, ""), "Validator returned error 65535: "},
      {ProxyError::InvalidProxyAddress("x: y"), "Invalid proxy address format: x: y"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
}

TEST(ProxyClientBuildTest, RefusesWhatCannotBeAClient) {
  // The first two texts have no scheme and no base to resolve against; the other two fail inside
  // the host and the port. The refused text is quoted unchanged in the message, even when it is
  // empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"node.example/x", "relative URL without a base"},
      {"", "relative URL without a base"},
      {"http://[::1", std::string(url::Message(url::ParseError::kInvalidIpv6Address))},
      {"http://node:99999", std::string(url::Message(url::ParseError::kInvalidPort))},
  };
  for (const auto& [text, parser_message] : cases) {
    auto client = ProxyClient::from_url(text);
    ASSERT_FALSE(client.ok()) << text;
    EXPECT_EQ(client.error().kind(), ProxyError::Kind::kInvalidProxyAddress);
    EXPECT_EQ(client.error().message(),
              "Invalid proxy address format: " + text + ": " + parser_message);
  }
  // A client without endpoints could never fetch anything, so it is refused when built and not at
  // the first fetch.
  auto empty = ProxyClient::New({}, ProxyConfig());
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message(), "No validators have proxy addresses configured");
}

TEST(ProxyClientBuildTest, FromUrlMakesOneUnnamedEndpointWithDefaultSettings) {
  auto client = ProxyClient::from_url("HTTP://Node.Example:9000/api?x=1");
  ASSERT_TRUE(client.ok());
  ASSERT_EQ(client->validators().size(), 1u);
  // Scheme and host are lowered by the parser, while port, path and query stay as given.
  EXPECT_EQ(client->validators()[0].url.href(), "http://node.example:9000/api?x=1");
  EXPECT_EQ(client->validators()[0].authority_key, types::AuthorityPublicKeyBytes());
  EXPECT_EQ(client->config().request_timeout, std::chrono::seconds(30));
  EXPECT_EQ(client->config().client_timeout, std::chrono::seconds(600));
}

TEST(BlobPathsTest, UseTheFullLowerCaseObjectIdText) {
  auto short_id = types::ObjectID::from_str("0x2");
  ASSERT_TRUE(short_id.ok());
  // Short ids are padded to 64 hex digits, so 0x2 becomes 63 zeros and a 2.
  EXPECT_EQ(ModelPath(*short_id), "/model/0x" + std::string(63, '0') + "2");
  auto upper = types::ObjectID::from_str("0x" + std::string(62, 'A') + "Bc");
  ASSERT_TRUE(upper.ok());
  EXPECT_EQ(SubmissionDataPath(*upper), "/data/0x" + std::string(62, 'a') + "bc");
}

TEST_F(ProxyClientTest, FetchReturnsTheBodyAndLogsItsSize) {
  auto id = types::ObjectID::from_str("0x2");
  ASSERT_TRUE(id.ok());
  const std::string path = ModelPath(*id);
  auto body = ClientOf(server_->http_base()).fetch_with_retry(path);
  ASSERT_TRUE(body.ok()) << body.error().message();
  EXPECT_EQ(Text(*body), path);  // the server echoes the path it was asked for
  // The path is the body: 7 characters of "/model/", 2 of "0x" and 64 digits make the 73 bytes in
  // the message.
  EXPECT_EQ(
      sink_->Take(),
      (std::vector<std::pair<runtime::Level, std::string>>{
          {runtime::Level::kInfo, "Successfully fetched 73 bytes from validator " + KeyText(0)}}));
}

TEST_F(ProxyClientTest, EmptyBodyIsASuccess) {
  auto body = ClientOf(server_->http_base()).fetch_with_retry("/empty");
  ASSERT_TRUE(body.ok()) << body.error().message();
  EXPECT_TRUE(body->empty());
  auto events = sink_->Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, "Successfully fetched 0 bytes from validator " + KeyText(0));
}

TEST_F(ProxyClientTest, PathsResolveAgainstTheBaseUrl) {
  const std::string base = server_->http_base();
  // A relative path replaces what follows the base's last slash, so the trailing slash in
  // "/api/v1/" decides that v1 stays. In the third row ".." then removes v1 and "." vanishes. In
  // the last row the space is escaped, while the existing %2F is neither decoded nor escaped
  // again.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      // An absolute path replaces the base's path; its query and fragment go.
      {base + "/api/v1?token=secret#frag", "/data/0xab", "/data/0xab"},
      {base + "/api/v1/", "blob", "/api/v1/blob"},
      {base + "/api/v1/", "../x/./y?q=1", "/api/x/y?q=1"},
      {base, "/model/a%2Fb c", "/model/a%2Fb%20c"},
  };
  for (const auto& [base_url, path, requested] : cases) {
    auto body = ClientOf(base_url).fetch_with_retry(path);
    ASSERT_TRUE(body.ok()) << base_url << " " << path << ": " << body.error().message();
    EXPECT_EQ(Text(*body), requested) << base_url << " " << path;
  }
}

TEST_F(ProxyClientTest, ErrorStatusesGiveTheValidatorError) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/status/404", "Validator returned error 404: blob not found"},
      {"/status/500", "Validator returned error 500: blob not found"},
      {"/status/503", "Validator returned error 503: blob not found"},
      // Redirects are not followed: a 3xx is not a success.
      {"/status/302", "Validator returned error 302: blob not found"},
      // An error body that breaks off counts as empty.
      {"/truncated/404", "Validator returned error 404: "},
      // Invalid UTF-8 in the body becomes U+FFFD.
      {"/invalid-utf8", "Validator returned error 500: bad \xEF\xBF\xBD\xEF\xBF\xBD end"},
  };
  for (const auto& [path, validator_error] : cases) {
    EXPECT_EQ(FailureText(ClientOf(server_->http_base()).fetch_with_retry(path)),
              "All 1 validators failed, last error: " + validator_error);
    // Take empties the sink, so this sees the single warning of the current path and no success
    // event.
    EXPECT_EQ(sink_->Take(),
              (std::vector<std::pair<runtime::Level, std::string>>{
                  {runtime::Level::kWarn,
                   "Failed to fetch from validator " + KeyText(0) + ": " + validator_error}}));
  }
}

TEST_F(ProxyClientTest, ASuccessWhoseBodyBreaksOffIsAFailureOfThatValidator) {
  EXPECT_THAT(FailureText(ClientOf(server_->http_base()).fetch_with_retry("/truncated/200")),
              StartsWith("All 1 validators failed, last error: Network error: "));
  // With a second validator the fetch still succeeds, in either order.
  const ProxyClient client =
      ClientOf({ProxyEndpoint{UrlOf(server_->http_base() + "/truncated/"), KeyOf(1)},
                ProxyEndpoint{UrlOf(server_->http_base() + "/ok/"), KeyOf(2)}});
  // Several rounds make it likely that the broken endpoint is tried first at least once; the
  // result must be the same either way.
  for (int i = 0; i < 6; ++i) {
    auto body = client.fetch_with_retry("200");
    ASSERT_TRUE(body.ok()) << body.error().message();
    EXPECT_EQ(Text(*body), "/ok/200");
  }
}

TEST_F(ProxyClientTest, ASilentServerTripsTheRequestTimeOut) {
  ProxyConfig config;
  // Far below the default of 30 seconds, so the test ends quickly and the time-out seen is the
  // configured one.
  config.request_timeout = std::chrono::milliseconds(300);
  const std::string text =
      FailureText(ClientOf(server_->http_base(), config).fetch_with_retry("/silent"));
  EXPECT_THAT(text, StartsWith("All 1 validators failed, last error: Network error: "));
  EXPECT_THAT(text, HasSubstr("timed out"));
}

TEST_F(ProxyClientTest, ARefusedConnectionIsANetworkError) {
  RefusingPort refusing;
  const std::string text = FailureText(ClientOf(refusing.http_url()).fetch_with_retry("/model/1"));
  EXPECT_THAT(text, StartsWith("All 1 validators failed, last error: Network error: "));
  // Leaves out the first letter so that both "Connect" and "connect" match.
  EXPECT_THAT(text, HasSubstr("onnect"));
}

TEST_F(ProxyClientTest, APathThatIsNotAUrlFailsWithoutARequestOrALogLine) {
  // This path is itself an absolute URL with an unclosed IPv6 host, so resolving it against the
  // base fails. The failure still counts as the validator's last error.
  EXPECT_EQ(FailureText(ClientOf(server_->http_base()).fetch_with_retry("http://[::1")),
            "All 1 validators failed, last error: Invalid URL: " +
                std::string(url::Message(url::ParseError::kInvalidIpv6Address)));
  EXPECT_TRUE(sink_->Take().empty());
}

TEST(ProxyClientZstdTest, ZstdBodiesAreDecoded) {
  std::string payload;
  // The numbers step by 919 modulo 1000 (0, 919, 838 and so on) and repeat after 1000 lines, which
  // makes a payload that is long yet compresses well.
  for (int i = 0; i < 4000; ++i) payload += "weights " + std::to_string(i * 7919 % 1000) + "\n";
  std::string compressed(ZSTD_compressBound(payload.size()), '\0');
  const size_t size =
      ZSTD_compress(compressed.data(), compressed.size(), payload.data(), payload.size(), 3);
  // ZSTD_compress returns errors as very large sizes, so this must come before the resize.
  ASSERT_FALSE(ZSTD_isError(size));
  compressed.resize(size);
  ASSERT_LT(compressed.size(), 60000u);  // the test server sends it within one flow-control window
  const std::string file = proxy_testing::MakeTempDir() + "/body.zst";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the server is told of it.
  std::ofstream(file, std::ios::binary) << compressed;

  std::unique_ptr<TestServer> server;
  VELN_START_TEST_SERVER(server, std::vector<std::string>{"--zstd-file", file});
  auto body = ClientOf(server->http_base()).fetch_with_retry("/zstd");
  ASSERT_TRUE(body.ok()) << body.error().message();
  EXPECT_EQ(Text(*body), payload);
}

// Only http and https are fetched; curl refuses the rest before it connects anywhere.
TEST(ProxyClientSchemeTest, OtherSchemesAreRefusedWithoutARequest) {
  // Stands in as the target for the network schemes below, so that any connection attempt would be
  // noticed.
  SilentListener listener;
  const std::string port = std::to_string(listener.port());
  // All elements of the list must have one type, so the plain literal is wrapped in std::string
  // like the concatenated ones.
  for (const std::string& base :
       {"ftp://127.0.0.1:" + port, "FTP://127.0.0.1:" + port, "gopher://127.0.0.1:" + port,
        "telnet://127.0.0.1:" + port, "ws://127.0.0.1:" + port, "dict://127.0.0.1:" + port,
        std::string("file:///etc")}) {
    const std::string text = FailureText(ClientOf(base).fetch_with_retry("/hostname"));
    EXPECT_THAT(text, StartsWith("All 1 validators failed, last error: Network error: ")) << base;
    // Matches "Protocol" and "protocol". It also tells a refused scheme from a failed connection,
    // which would be a network error as well.
    EXPECT_THAT(text, HasSubstr("rotocol")) << base;
  }
  // An absolute URL as the path changes the scheme too, and is refused the same way.
  RefusingPort refusing;
  const std::string text = FailureText(
      ClientOf(refusing.http_url()).fetch_with_retry("ftp://127.0.0.1:" + port + "/x"));
  EXPECT_THAT(text, HasSubstr("rotocol"));
  // Checked last, so it covers the base URLs and the absolute path together.
  EXPECT_FALSE(listener.WasConnected());
}

// "HTTPS" in any case means TLS, and TLS trusts only the compiled-in roots: a server whose CA is
// named by the usual environment variables is still refused.
TEST(ProxyClientTlsTest, UpperCaseHttpsIsTlsWithTheCompiledInRootsOnly) {
  const std::string dir = proxy_testing::MakeTempDir();
  std::unique_ptr<TestServer> server;
  VELN_START_TEST_SERVER(server, std::vector<std::string>{"--tls", dir});
  const std::string ca = dir + "/ca.pem";
  // The variables name the CA in the server's own directory, so a client that honoured them would
  // accept the server and the fetch would not fail.
  ScopedEnv cert_file("SSL_CERT_FILE", ca.c_str());
  ScopedEnv cert_dir("SSL_CERT_DIR", dir.c_str());
  ScopedEnv curl_bundle("CURL_CA_BUNDLE", ca.c_str());
  for (const std::string_view base :
       {"HTTPS://127.0.0.1:", "https://localhost:", "hTtPs://localhost:"}) {
    const std::string text = FailureText(
        ClientOf(std::string(base) + std::to_string(server->port())).fetch_with_retry("/model/1"));
    EXPECT_THAT(text, StartsWith("All 1 validators failed, last error: Network error: ")) << base;
    // Shows that the failure comes from certificate checking, not from a refused connection or a
    // plain-text request.
    EXPECT_THAT(text, HasSubstr("certificate")) << base;
  }
}

// The server would answer plain HTTP on this port, so a success here would mean the client had
// ignored the scheme or fallen back from TLS.
TEST_F(ProxyClientTest, HttpsAgainstAPlainTextServerFails) {
  const std::string base = "HTTPS://127.0.0.1:" + std::to_string(server_->port());
  EXPECT_THAT(FailureText(ClientOf(base).fetch_with_retry("/model/1")),
              StartsWith("All 1 validators failed, last error: Network error: "));
}

TEST_F(ProxyClientTest, OneFetchTriesEachValidatorOnceInRandomOrder) {
  const std::string good = server_->http_base();
  RefusingPort refusing;
  const std::string refused = refusing.http_url();
  const ProxyClient client =
      ClientOf({ProxyEndpoint{UrlOf(refused), KeyOf(1)}, ProxyEndpoint{UrlOf(good), KeyOf(2)}});
  std::set<std::size_t> warnings_seen;
  // If both orders are equally likely, the chance that 40 fetches all use the same one is 2 in
  // 2^40.
  for (int i = 0; i < 40; ++i) {
    auto body = client.fetch_with_retry("/data/7");
    ASSERT_TRUE(body.ok()) << body.error().message();
    EXPECT_EQ(Text(*body), "/data/7");
    auto events = sink_->Take();
    ASSERT_FALSE(events.empty());
    // The success is logged last, after any warning. Once it is removed, what remains are the
    // warnings of validators that failed before it.
    EXPECT_EQ(events.back(),
              std::make_pair(runtime::Level::kInfo,
                             "Successfully fetched 7 bytes from validator " + KeyText(2)));
    events.pop_back();
    for (const auto& [level, message] : events) {
      EXPECT_EQ(level, runtime::Level::kWarn);
      EXPECT_THAT(message,
                  StartsWith("Failed to fetch from validator " + KeyText(1) + ": Network error: "));
    }
    // Records 0 when the good validator came first and 1 when the refused one did.
    warnings_seen.insert(events.size());
  }
  // The refused validator came first in some fetches and second (not tried) in others.
  EXPECT_EQ(warnings_seen, (std::set<std::size_t>{0, 1}));
}

TEST_F(ProxyClientTest, WhenAllFailOnlyTheLastErrorSurvives) {
  // The two validators fail in different ways, so the final message reveals whose error was kept.
  const std::string missing = server_->http_base() + "/status/404";
  RefusingPort refusing;
  const std::string refused = refusing.http_url();
  const ProxyClient client =
      ClientOf({ProxyEndpoint{UrlOf(missing), KeyOf(1)}, ProxyEndpoint{UrlOf(refused), KeyOf(2)}});
  std::set<std::string> first_tried;
  for (int i = 0; i < 40; ++i) {
    // A relative path keeps each base's last segment, so the first validator answers 404.
    auto result = client.fetch_with_retry("404");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ProxyError::Kind::kAllValidatorsFailed);
    EXPECT_EQ(result.error().count(), 2u);
    auto events = sink_->Take();
    ASSERT_EQ(events.size(), 2u);
    const std::string prefix1 = "Failed to fetch from validator " + KeyText(1) + ": ";
    const std::string prefix2 = "Failed to fetch from validator " + KeyText(2) + ": ";
    // rfind with position 0 matches only at the start, so this is a prefix test.
    const bool one_first = events[0].second.rfind(prefix1, 0) == 0;
    first_tried.insert(one_first ? "404" : "refused");
    const std::string& last = events[1].second;
    // With two events the last one belongs to the other validator, so its prefix is the one to cut
    // off. What is left must be the very error that fetch_with_retry returns.
    const std::string last_error = last.substr((one_first ? prefix2 : prefix1).size());
    EXPECT_EQ(result.error().message(), "All 2 validators failed, last error: " + last_error);
    if (one_first) {
      EXPECT_THAT(last_error, StartsWith("Network error: "));
    } else {
      EXPECT_EQ(last_error, "Validator returned error 404: blob not found");
    }
  }
  EXPECT_EQ(first_tried, (std::set<std::string>{"404", "refused"}));
}

TEST_F(ProxyClientTest, CopiesFetchConcurrentlyThroughOnePool) {
  const ProxyClient client = ClientOf(server_->http_base());
  std::vector<std::thread> threads;
  // Sized before the threads start and not resized later, so the references they hold stay valid.
  // Each thread writes only its own slot, so no lock is needed.
  std::vector<int> successes(8, 0);
  for (std::size_t t = 0; t < successes.size(); ++t) {
    // Each thread captures its own copy of the client. The paths differ by thread and round, so a
    // response delivered to the wrong caller would not be counted.
    threads.emplace_back([copy = client, &count = successes[t], t] {
      for (int i = 0; i < 5; ++i) {
        const std::string path = "/model/" + std::to_string(t) + "/" + std::to_string(i);
        auto body = copy.fetch_with_retry(path);
        if (body.ok() && Text(*body) == path) ++count;
      }
    });
  }
  // The counts may be read only after all threads have ended.
  for (std::thread& thread : threads) thread.join();
  for (const int count : successes) EXPECT_EQ(count, 5);
}

TEST_F(ProxyClientTest, AStopDropsTheRequestInFlight) {
  const ProxyClient client = ClientOf(server_->http_base());  // 30 s per request
  std::stop_source stop;
  std::thread stopper([&] {
    // Gives the request time to get under way, so that the stop meets a fetch that is waiting and
    // not one that has yet to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  auto result = client.fetch_with_retry("/silent", stop.get_token());
  // Joined before the first ASSERT: a fatal failure returns from the test, and destroying a
  // joinable thread would end the process.
  stopper.join();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), ProxyError::Kind::kAllValidatorsFailed);
  // Shows that the stop ended the fetch and not the request time-out. The last check shows that a
  // stopped fetch logs no warning.
  EXPECT_THAT(result.error().message(), ::testing::Not(HasSubstr("timed out")));
  EXPECT_TRUE(sink_->Take().empty());
}

// The fetch as the operations run it, as a task's blocking work linked to its cancellation.
TEST(ProxyClientCancelTest, CancellingTheTaskClosesTheConnectionAndTriesNoOtherValidator) {
  using namespace std::chrono_literals;
  // This test has no fixture, so it installs the sink itself and removes it below.
  auto sink = std::make_shared<RecordingSink>();
  runtime::SetLogSink(sink);
  // Two validators are needed to show that a cancelled fetch does not go on to the next one.
  HoldingListener first;
  HoldingListener second;
  const ProxyClient client = ClientOf({{UrlOf(first.http_base()), {}},
                                       {UrlOf(second.http_base()), {}}});  // 30 s per request
  std::promise<void> exited;
  std::atomic<bool> delivered = false;
  // The coroutine reaches its captures through this lambda object, so the lambda needs a name and
  // must live until the task has ended.
  auto fetch = [&]() -> runtime::Task<void> {
    // Declared first in the coroutine, so it is destroyed after the other locals and signals
    // exited once they are gone, whether the body finishes or is cancelled.
    runtime::testing::OnExit on_exit(exited);
    auto body = co_await runtime::RunBlockingWithStop(
        [&](std::stop_token stop) { return client.fetch_with_retry("/model/0x1", std::move(stop)); });
    // Reached only if the co_await returns normally, which a cancelled task must not do.
    delivered = true;
  };
  const runtime::CancelHandle handle = runtime::Spawn(fetch());
  // Whichever validator the shuffle put first holds the request.
  HoldingListener* holder = nullptr;
  // Polls both listeners in turn for up to 200 rounds of 50 ms, about 10 seconds, because the
  // order of validators is random.
  for (int i = 0; i < 200 && holder == nullptr; ++i) {
    if (first.WaitForAccepted(1, 25ms)) holder = &first;
    if (second.WaitForAccepted(1, 25ms)) holder = &second;
  }
  ASSERT_NE(holder, nullptr) << "no validator was asked";
  handle.Cancel();
  std::future<void> ended = exited.get_future();
  // Far below the request time-out; the task's locals must outlive it in any case.
  const bool ended_promptly = ended.wait_for(10s) == std::future_status::ready;
  // Waits without a limit even when the 10 seconds have passed, since the task refers to the
  // client, the flag and the promise on this stack.
  ended.wait();
  // Done once the task has ended. The local pointer keeps the sink alive, so its events can still
  // be read below.
  runtime::SetLogSink(nullptr);
  EXPECT_TRUE(ended_promptly);
  // The connection itself must be closed by the cancellation, not just left behind by a task that
  // stopped waiting for it.
  EXPECT_TRUE(holder->WaitForClosed(1, 10s));
  // One accepted connection in total means the other validator was not tried after the
  // cancellation.
  EXPECT_EQ(first.accepted() + second.accepted(), 1u);
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(sink->Take().empty());
}

}  // namespace
}  // namespace veln::sdk::proxy_client
