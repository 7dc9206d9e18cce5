// Eager connection: Connect() succeeds against a live server and fails, within its time-out,
// against a closed port and against a port that accepts TCP but never speaks HTTP/2.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "rpc/transport/grpc/channel.h"
#include "tests/rpc/transport/grpc/echo_server.h"
#include "tests/support/refusing_port.h"
#include "tests/support/run.h"

namespace veln::rpc::transport::grpc {
namespace {

namespace asio = boost::asio;
using tests::EchoServer;
using tests::RunToEnd;
using ConnectResult = Status<TransportError>;

// Has no server of its own, since each test brings a different kind of peer.
class ConnectTest : public ::testing::Test {
 protected:
  std::shared_ptr<Transport> Open(const std::string& url) {
    auto transport = OpenChannel(url, FullNodeChannelOptions());
    EXPECT_TRUE(transport.ok());
    return std::move(transport).value();
  }

  asio::io_context io_;
};

// Each Open() makes a new channel, so the attempt without a time-out has to connect by itself too.
TEST_F(ConnectTest, ConnectsToALiveServer) {
  EchoServer server;
  EXPECT_TRUE(RunToEnd(io_, Open(server.url())->Connect(std::chrono::seconds(30))).ok());
  EXPECT_TRUE(RunToEnd(io_, Open(server.url())->Connect(std::nullopt)).ok());
}

TEST_F(ConnectTest, ClosedPortFailsAsTransportErrorBeforeTheTimeOut) {
  veln::test_support::RefusingPort refusing;
  const std::string url = refusing.http_url();
  // A bound of 30 seconds leaves ample room for the refusal to arrive first. Without a bound
  // nothing but the refusal can end the attempt, so a Connect() that kept retrying would hang
  // here.
  for (auto timeout : {std::optional<std::chrono::milliseconds>(std::chrono::seconds(30)),
                       std::optional<std::chrono::milliseconds>()}) {
    ConnectResult connected = RunToEnd(io_, Open(url)->Connect(timeout));
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error().kind, TransportError::Kind::kTransport);
    EXPECT_EQ(connected.error().message(), "transport error");
    EXPECT_EQ(connected.error().detail, "connection failed");  // refused, not timed out
  }
}

TEST_F(ConnectTest, SilentPeerFailsWhenTheTimeOutPasses) {
  // The system completes TCP handshakes for a listening socket even if accept is not called, so
  // the client connects and then waits for HTTP/2 bytes that never come. Port 0 lets the system
  // choose a free port, read back on the next line.
  asio::ip::tcp::acceptor silent(io_, {asio::ip::address_v4::loopback(), 0});  // never accepts
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.local_endpoint().port());
  ConnectResult connected = RunToEnd(io_, Open(url)->Connect(std::chrono::milliseconds(200)));
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error().kind, TransportError::Kind::kTransport);
  // The kind is the same as for a refused port; the detail is what tells the two apart.
  EXPECT_EQ(connected.error().detail, "connect timed out");
}

TEST_F(ConnectTest, CancellingAConnectResumesWithCancelled) {
  asio::ip::tcp::acceptor silent(io_, {asio::ip::address_v4::loopback(), 0});
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.local_endpoint().port());
  asio::cancellation_signal signal;
  // The timer runs on the same io_context as the coroutine, so the signal is emitted on its
  // thread. Connect() gets no time-out, which leaves the signal as the way out of the wait.
  asio::steady_timer soon(io_, std::chrono::milliseconds(50));
  soon.async_wait([&](boost::system::error_code) { signal.emit(asio::cancellation_type::terminal); });
  ConnectResult connected = RunToEnd(io_, Open(url)->Connect(std::nullopt), signal.slot());
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error().kind, TransportError::Kind::kCancelled);
}

}  // namespace
}  // namespace veln::rpc::transport::grpc
