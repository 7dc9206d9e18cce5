// The libcurl adapter: TLS with a trusted test CA (ALPN must give HTTP/2), connection reuse and
// the idle limit, the proxy environment variables (tunnels through an HTTP proxy), and the
// compiled-in root bundle.
#include "runtime/curl/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "runtime/tls/root_certificates.h"
#include "tests/support/http_test_server.h"

namespace veln::runtime::curl {
namespace {

using proxy_testing::ScopedEnv;
using proxy_testing::SilentListener;
using proxy_testing::TestServer;
using ::testing::HasSubstr;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t CountCertificates(std::string_view pem) {
  std::size_t count = 0;
  for (std::size_t at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = pem.find("-----BEGIN CERTIFICATE-----", at + 1)) {
    ++count;
  }
  return count;
}

std::unique_ptr<HttpClient> ClientTrusting(std::string roots, std::size_t max_idle = 10) {
  HttpClientSettings settings;
  settings.trusted_roots_pem = std::make_shared<const std::string>(std::move(roots));
  settings.max_idle_connections_per_host = max_idle;
  auto client = HttpClient::Create(std::move(settings));
  EXPECT_TRUE(client.ok()) << client.error().message();
  return std::move(client).value();
}

url::Url UrlOf(const std::string& text) {
  auto url = url::Parse(text);
  EXPECT_TRUE(url.ok()) << text;
  return std::move(url).value();
}

// The body of a successful GET, or a description of what happened instead.
std::string Fetch(const HttpClient& client, const std::string& url,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto response = client.Get(UrlOf(url), timeout);
  if (!response.ok()) return "error: " + response.error().message();
  if (!response->body.ok()) return "body error: " + response->body.error().message();
  const std::vector<std::uint8_t>& body = response->body.value();
  return std::to_string(response->status) + " " + std::string(body.begin(), body.end());
}

TEST(RootBundleTest, HoldsEveryMozillaRoot) {
  std::size_t expected = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/ca-certificates/mozilla")) {
    if (entry.path().extension() == ".crt") expected += CountCertificates(ReadFile(entry.path()));
  }
  EXPECT_GT(expected, 100u);
  EXPECT_EQ(CountCertificates(runtime::tls::RootCertificates()), expected);
}

class TlsTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> options) {
    dir_ = proxy_testing::MakeTempDir();
    options.insert(options.begin(), {"--tls", dir_});
    VELN_START_TEST_SERVER(server_, options);
  }
  std::string ca() const { return ReadFile(dir_ + "/ca.pem"); }
  std::string port() const { return std::to_string(server_->port()); }
  std::string base() const { return "https://localhost:" + port(); }

  // How many connections the server has accepted, asked over a connection of `client`.
  int Connections(const HttpClient& client) {
    const std::string answer = Fetch(client, base() + "/connections");
    if (answer.rfind("200 ", 0) != 0) {
      ADD_FAILURE() << answer;
      return -1;
    }
    return std::stoi(answer.substr(4));
  }

  std::string dir_;
  std::unique_ptr<TestServer> server_;
};

TEST_F(TlsTest, TrustedServerAnswersOverHttp2) {
  Start({});
  if (!server_) return;  // skipped or failed to start
  const auto client = ClientTrusting(ca());
  EXPECT_EQ(Fetch(*client, base() + "/a"), "200 /a");
  EXPECT_EQ(Fetch(*client, "HTTPS://127.0.0.1:" + port() + "/b"), "200 /b");
}

TEST_F(TlsTest, AServerThatSpeaksOnlyHttp11IsRefusedBeforeTheRequestIsSent) {
  const std::string log = proxy_testing::MakeTempDir() + "/log";
  Start({"--alpn", "http/1.1", "--log", log});
  if (!server_) return;  // skipped or failed to start
  EXPECT_EQ(Fetch(*ClientTrusting(ca()), base() + "/a"),
            "error: the server did not answer over HTTP/2");
  // HTTP/2 was all the client offered, so nothing was chosen, and no request reached the server
  // (the server logs a request before it answers it; the handshake's line may come late).
  std::string logged = ReadFile(log);
  for (int i = 0; i < 100 && logged.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    logged = ReadFile(log);
  }
  EXPECT_EQ(logged, "alpn None\n");
}

TEST_F(TlsTest, OtherRootsAreNotTrusted) {
  Start({});
  if (!server_) return;  // skipped or failed to start
  const std::string outcome =
      Fetch(*ClientTrusting(std::string(runtime::tls::RootCertificates())), base() + "/a");
  EXPECT_THAT(outcome, HasSubstr("certificate"));
}

// Connection reuse is shown over TLS: clear-text connections serve one request each (see
// http_client.cc).
TEST_F(TlsTest, IdleConnectionsAreReused) {
  Start({});
  if (!server_) return;  // skipped or failed to start
  const auto client = ClientTrusting(ca());
  const int before = Connections(*client);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Fetch(*client, base() + "/x"), "200 /x");
  EXPECT_EQ(Connections(*client), before);
}

TEST_F(TlsTest, ConnectionsBeyondTheIdleLimitAreClosed) {
  Start({});
  if (!server_) return;  // skipped or failed to start
  const auto client = ClientTrusting(ca(), 0);
  const int before = Connections(*client);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Fetch(*client, base() + "/x"), "200 /x");
  EXPECT_EQ(Connections(*client), before + 6);
}

TEST(ProxyVariablesTest, HttpProxyIsHonoured) {
  SilentListener proxy;
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  ScopedEnv http_proxy("http_proxy", proxy_url.c_str());
  ScopedEnv no_proxy("no_proxy", nullptr);
  ScopedEnv no_proxy_upper("NO_PROXY", nullptr);
  const auto client = ClientTrusting(std::string(runtime::tls::RootCertificates()));
  const std::string outcome =
      Fetch(*client, "http://blob.proxy-test.invalid/model/1", std::chrono::milliseconds(300));
  EXPECT_THAT(outcome, ::testing::StartsWith("error: "));
  EXPECT_TRUE(proxy.WasConnected());
}

TEST(ProxyVariablesTest, AnHttpProxyCarriesHttp2ThroughATunnel) {
  std::unique_ptr<TestServer> server;
  std::unique_ptr<TestServer> proxy;
  VELN_START_TEST_SERVER(server, std::vector<std::string>{});
  VELN_START_TEST_SERVER(proxy, std::vector<std::string>{}, "VELN_PROXY_TEST_CONNECT_PROXY");
  const std::string proxy_url = proxy->http_base();
  ScopedEnv http_proxy("http_proxy", proxy_url.c_str());
  ScopedEnv no_proxy("no_proxy", nullptr);
  ScopedEnv no_proxy_upper("NO_PROXY", nullptr);
  const auto client = ClientTrusting(std::string(runtime::tls::RootCertificates()));
  // Only the proxy knows this host, and the server speaks nothing but HTTP/2: the answer came
  // through the proxy's tunnel, in HTTP/2.
  const std::string port = std::to_string(server->port());
  EXPECT_EQ(Fetch(*client, "http://blob.proxy-test.invalid:" + port + "/model/1"), "200 /model/1");
  EXPECT_EQ(Fetch(*client, "http://blob.proxy-test.invalid:" + port + "/data/2"), "200 /data/2");
}

}  // namespace
}  // namespace veln::runtime::curl
