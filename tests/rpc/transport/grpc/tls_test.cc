// TLS: which URLs get TLS, the compiled-in root bundle, and that only the roots given to the
// channel are trusted. The test runs with GRPC_DEFAULT_SSL_ROOTS_FILE_PATH naming the private test
// authority (see meson.build), which the library must ignore.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <grpcpp/security/server_credentials.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "rpc/transport/grpc/channel.h"
#include "rpc/transport/grpc/internal/channel_target.h"
#include "runtime/tls/root_certificates.h"
#include "tests/rpc/transport/grpc/echo_server.h"
#include "tests/rpc/transport/grpc/test_certs.h"
#include "tests/support/run.h"

namespace veln::rpc::transport::grpc {
namespace {

namespace asio = boost::asio;
using tests::EchoServer;
using tests::ReadTestCert;
using tests::RunToEnd;
using tests::TestCertPath;
using internal::TargetFor;

// Checks the way from a URL's text to a call over TLS. The first two tests parse texts into an
// authority and a TLS flag, or into an invalid-URI error. The bundle test counts certificates and
// connects to nothing. Each TlsServerTest case gets its own in-process EchoServer, chooses a URL
// and the roots to trust, opens a channel and hands it to Echo, which runs one call. Opening is
// expected to succeed even there, so a refused handshake shows as the status of the call.
TEST(ChannelTargetTest, SchemeChoosesTlsAndHostAndPortMakeTheAuthority) {
  struct Case {
    const char* url;
    const char* authority;
    bool tls;
  };
  // Without a port, https gives 443 and http gives 80. Port 443 alone does not turn TLS on:
  // "Node.Example:443" stays plain text. The host comes back in lower case, a path is dropped, and
  // [0:0::1] is shortened to [::1].
  const Case cases[] = {
      {"http://127.0.0.1:9000", "127.0.0.1:9000", false},
      {"https://node.example", "node.example:443", true},
      {"HTTPS://Node.Example:8443/path", "node.example:8443", true},
      {"HtTpS://node.example", "node.example:443", true},
      {"http://node.example", "node.example:80", false},
      {"http://[::1]:9", "[::1]:9", false},
      {"grpc://node.example:7", "node.example:7", false},
      // Without a scheme: the authority alone, in plain text.
      {"127.0.0.1:9000", "127.0.0.1:9000", false},
      {"localhost:9000", "localhost:9000", false},
      {"Node.Example:443", "node.example:443", false},
      {"node.example:80", "node.example:80", false},
      {"[::1]:9000", "[::1]:9000", false},
      {"[0:0::1]:9", "[::1]:9", false},
  };
  for (const Case& c : cases) {
    auto target = TargetFor(c.url);
    ASSERT_TRUE(target.ok()) << c.url;
    EXPECT_EQ(target->authority(), c.authority) << c.url;
    EXPECT_EQ(target->tls, c.tls) << c.url;
  }
}

TEST(ChannelTargetTest, UrlsWithoutAHostAreInvalidUris) {
  for (const char* url : {"not a url", "http://", "mailto:someone", "http://h:99999", "", "127.0.0.1",
                          "localhost:", ":9000", "localhost:9x", "h:99999", "user@h:9", "h:9/path",
                          "::1:9000", "[::1]", "[::1:9000", "a b:9"}) {
    auto target = TargetFor(url);
    ASSERT_FALSE(target.ok()) << url;
    EXPECT_EQ(target.error().kind, TransportError::Kind::kInvalidUri) << url;
    EXPECT_EQ(target.error().message(), "invalid URI");
    EXPECT_FALSE(target.error().detail.empty());
    // The same texts must fail when the channel is opened, before there is a call to carry the
    // error.
    EXPECT_FALSE(OpenChannel(url, {}).ok()) << url;
  }
}

TEST(TlsRootsTest, BundleHoldsEveryMozillaRootAsAParsableCertificate) {
  const std::string_view bundle = runtime::tls::RootCertificates();
  ASSERT_FALSE(bundle.empty());
  // The installed certificate package is the reference, with one .crt file per root. The iterator
  // throws if the folder is missing, which fails the test.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/ca-certificates/mozilla")) {
    if (entry.path().extension() == ".crt") ++files;
  }
  BIO* in = BIO_new_mem_buf(bundle.data(), static_cast<int>(bundle.size()));
  int parsed = 0;
  // Reading stops at the end of the bundle or at the first block that does not parse, so a damaged
  // certificate leaves the count short of the files.
  while (X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
    ++parsed;
    X509_free(certificate);
  }
  BIO_free(in);
  // Without this check an empty folder and a bundle that yields nothing would agree at 0.
  EXPECT_GT(files, 0);
  EXPECT_EQ(parsed, files);
}

class TlsServerTest : public ::testing::Test {
 protected:
  static std::shared_ptr<::grpc::ServerCredentials> ServerCredentials() {
    ::grpc::SslServerCredentialsOptions options;
    // The private key comes first, then the certificate chain; both are strings, so the compiler
    // would not notice a swap.
    options.pem_key_cert_pairs.push_back(
        {ReadTestCert("server.key"), ReadTestCert("server.pem")});
    return ::grpc::SslServerCredentials(options);
  }

  Result<rpc::transport::UnaryReply, rpc::transport::CallStatus> Echo(
      Result<std::shared_ptr<rpc::transport::Transport>, TransportError> transport) {
    EXPECT_TRUE(transport.ok());
    return RunToEnd(io_, (*transport)->Unary("/test.Echo/Echo", Bytes{'h', 'i'}, {}));
  }

  // If the variable did not name this authority, the test of the compiled-in roots would pass even
  // with a library that obeys the variable.
  void SetUp() override {
    ASSERT_EQ(std::getenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH"), TestCertPath("ca.pem"));
  }

  EchoServer server_{ServerCredentials()};
  const std::string ca_ = ReadTestCert("ca.pem");
  asio::io_context io_;
};

TEST_F(TlsServerTest, HttpsInAnyCaseSpeaksTlsWithTheRootsGiven) {
  for (const char* scheme : {"https", "HTTPS", "Https"}) {
    auto reply = Echo(OpenChannelTrusting(server_.url(scheme, "localhost"), {}, ca_));
    ASSERT_TRUE(reply.ok()) << scheme << ": " << reply.error().message;
    EXPECT_EQ(reply->message, (Bytes{'h', 'i'}));
  }
}

// The right roots are given, so only the scheme differs from the calls that succeed above.
TEST_F(TlsServerTest, HttpSpeaksPlainTextAndFailsAgainstATlsServer) {
  auto reply = Echo(OpenChannelTrusting(server_.url("http", "localhost"), {}, ca_));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kUnavailable);
}

TEST_F(TlsServerTest, CompiledInRootsOnlyNotTheEnvironmentsRootFile) {
  auto reply = Echo(OpenChannel(server_.url("https", "localhost"), {}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kUnavailable);
}

TEST_F(TlsServerTest, ServerNameIsTheUrlsHost) {
  // The certificate names localhost and 127.0.0.1, not this other name for the loopback.
  auto reply = Echo(OpenChannelTrusting(server_.url("https", "127.0.0.2"), {}, ca_));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kUnavailable);
}

}  // namespace
}  // namespace veln::rpc::transport::grpc
