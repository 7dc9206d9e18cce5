// The reply guard against a server that misbehaves on purpose (hostile_grpc_server.py, its own
// process, so that what it holds does not count for this one): an oversized reply is refused by
// its prefix, and a compressed one by what it inflates to, with the call's own status, in plain
// text and in TLS, without this process gathering or inflating it; the connection goes on serving; padded and honest replies pass whole; only this process may
// use a guard.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

#include "rpc/transport/grpc/channel.h"
#include "rpc/transport/grpc/reply_guard/reply_guard.h"
#include "tests/rpc/transport/grpc/test_certs.h"
#include "tests/support/http_test_server.h"
#include "tests/support/run.h"

namespace veln::rpc::transport::grpc {
namespace {

namespace asio = boost::asio;
using proxy_testing::HoldingListener;
using proxy_testing::TestServer;
using tests::ReadTestCert;
using tests::RunToEnd;
using tests::TestCertPath;

constexpr char kTooLarge[] =
    "Error, decoded message length too large: found 268435456 bytes, the limit is: 4194304 bytes";

// The process's peak resident memory in KiB (VmHWM); ResetPeakMemory starts it again from now.
long PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ReplyGuardTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::vector<std::string> options;
    if (tls()) options = {"--tls", TestCertPath("server.pem"), TestCertPath("server.key")};
    VELN_START_TEST_SERVER(server_, options, "VELN_HOSTILE_GRPC_SERVER");
    const std::string url = std::string(tls() ? "https" : "http") + "://localhost:" +
                            std::to_string(server_->port());
    auto channel = OpenChannelTrusting(url, {}, ReadTestCert("ca.pem"));
    ASSERT_TRUE(channel.ok());
    channel_ = *channel;
  }

  bool tls() const { return GetParam(); }

  Result<UnaryReply, CallStatus> Call(const std::string& method, CallOptions options = {}) {
    options.timeout = std::chrono::seconds(20);  // a stalled connection fails rather than hangs
    return RunToEnd(io_, channel_->Unary("/test.Hostile/" + method, Bytes{'h', 'i'}, options));
  }

  // Every message of a server-streaming call, then its end.
  Result<std::vector<std::string>, CallStatus> Stream(const std::string& method) {
    auto stream = RunToEnd(io_, channel_->ServerStream("/test.Hostile/" + method, {},
                                                       {.timeout = std::chrono::seconds(20)}));
    if (!stream.ok()) return Err(stream.error());
    std::vector<std::string> messages;
    for (;;) {
      auto next = RunToEnd(io_, (*stream)->Next());
      if (!next.ok()) return Err(next.error());
      if (!*next) return messages;
      messages.push_back(Text(**next));
    }
  }

  std::unique_ptr<TestServer> server_;
  std::shared_ptr<Transport> channel_;
  asio::io_context io_;
};

TEST_P(ReplyGuardTest, AHugeReplyIsRefusedByItsPrefixWithoutBeingGathered) {
  ASSERT_TRUE(Call("Echo").ok());  // connected, so only the reply counts
  for (const char* method : {"Huge", "SplitHuge", "GzipBomb"}) {
    ResetPeakMemory();
    const long before = PeakMemoryKiB();
    auto reply = Call(method);
    const long growth = PeakMemoryKiB() - before;
    ASSERT_FALSE(reply.ok()) << method;
    EXPECT_EQ(reply.error().code, StatusCode::kOutOfRange) << method;
    EXPECT_EQ(reply.error().message, kTooLarge) << method;
    EXPECT_LT(growth, 64 * 1024) << method << ": peak memory grew by " << growth << " KiB";
    // The server's headers stay in the status; the guard's own trailer does not.
    const Metadata& metadata = reply.error().metadata;
    EXPECT_NE(std::find(metadata.begin(), metadata.end(),
                        std::pair<std::string, std::string>("x-server-header", "hostile")),
              metadata.end())
        << method;
    for (const auto& [name, value] : metadata) EXPECT_NE(name, "veln-refused-reply-size");
  }
  // The same connection goes on: the refused streams were reset, and what the server had sent on
  // them went back to the connection's window.
  auto report = Call("Report");
  ASSERT_TRUE(report.ok()) << report.error().message;
  // The two huge streams were reset (the compressed one may have ended before its reset came).
  const std::string counts = Text(report->message);
  EXPECT_GE(std::stoul(counts.substr(counts.find("resets=") + 7)), 2u) << counts;
  const std::size_t sent = std::stoul(counts.substr(counts.find("huge_bytes=") + 11));
  EXPECT_LT(sent, std::size_t{64} << 20);
}

TEST_P(ReplyGuardTest, RequestsNameTheServerAsTheyWouldGoingStraightToIt) {
  auto reply = Call("Request");
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(Text(reply->message),
            std::string(tls() ? "https" : "http") + " localhost:" + std::to_string(server_->port()));
}

TEST_P(ReplyGuardTest, AServerThatDropsItsConnectionLeavesOtherConnectionsAlone) {
  // One thread carries every connection; what one connection's end leaves behind (in TLS: an
  // abrupt end without a close alert) must not end another's.
  auto other = OpenChannelTrusting(std::string(tls() ? "https" : "http") + "://localhost:" +
                                       std::to_string(server_->port()),
                                   {}, ReadTestCert("ca.pem"));
  ASSERT_TRUE(other.ok());
  const auto echo_on_other = [&] {
    return RunToEnd(io_, (*other)->Unary("/test.Hostile/Echo", Bytes{'h', 'i'},
                                         {.timeout = std::chrono::seconds(20)}));
  };
  ASSERT_TRUE(echo_on_other().ok());
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(Call("Drop").ok());
    auto echoed = echo_on_other();
    ASSERT_TRUE(echoed.ok()) << "round " << round << ": " << echoed.error().message;
  }
}

TEST_P(ReplyGuardTest, AStreamDeliversTheMessagesBeforeAHugeOne) {
  auto messages = Stream("StreamThenHuge");
  ASSERT_FALSE(messages.ok());
  EXPECT_EQ(messages.error().code, StatusCode::kOutOfRange);
  EXPECT_EQ(messages.error().message, kTooLarge);
  auto echoed = Call("Echo");
  ASSERT_TRUE(echoed.ok()) << echoed.error().message;
}

TEST_P(ReplyGuardTest, PaddedFramesPassWholeAndKeepTheWindowsOpen) {
  // 2000 frames of 255 bytes of padding each: were the padding not given back, the stream's window
  // would close long before the end.
  auto messages = Stream("Padded");
  ASSERT_TRUE(messages.ok()) << messages.error().message;
  ASSERT_EQ(messages->size(), 2000u);
  EXPECT_TRUE(std::all_of(messages->begin(), messages->end(),
                          [](const std::string& m) { return m == std::string(1000, 'p'); }));
}

TEST_P(ReplyGuardTest, ACompressedReplyWithinTheLimitPassesWhole) {
  auto reply = Call("Gzipped");
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(Text(reply->message), std::string(100000, 'z'));
}

TEST_P(ReplyGuardTest, AServersOwnOutOfRangeStatusPassesAsItIs) {
  auto reply = Call("FakeRefusal");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kOutOfRange);
  EXPECT_EQ(reply.error().message, "refused by the server");
}

TEST_P(ReplyGuardTest, ACallsOwnLowerLimitGivesItsOwnText) {
  ASSERT_TRUE(Call("Echo").ok());  // the guard's ceiling is now the default limit
  auto reply = Call("Huge", {.max_reply_bytes = 1000});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kOutOfRange);
  EXPECT_EQ(reply.error().message,
            "Error, decoded message length too large: found 268435456 bytes, the limit is: 1000 bytes");
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, ReplyGuardTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

// Connects to the guard's abstract socket and sends the client preface; whether the guard then
// closed the connection without a word.
bool ClosedWithoutAnswer(const std::string& target) {
  const std::string name = target.substr(std::string("unix-abstract:").size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) return false;
  const char preface[] = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
  [[maybe_unused]] const ssize_t sent = send(fd, preface, sizeof preface - 1, MSG_NOSIGNAL);
  pollfd entry{fd, POLLIN, 0};
  char byte;
  const bool closed = poll(&entry, 1, 5000) == 1 && recv(fd, &byte, 1, 0) <= 0;  // end or reset
  close(fd);
  return closed;
}

TEST(ReplyGuardAccessTest, OnlyThisProcessMayConnect) {
  HoldingListener server;
  const std::string base = server.http_base();
  const auto port = static_cast<std::uint16_t>(std::stoi(base.substr(base.rfind(':') + 1)));
  auto guard = reply_guard::ReplyGuard::Start({"127.0.0.1", port, nullptr});
  ASSERT_TRUE(guard.ok()) << guard.error();
  const std::string target = (*guard)->target();

  const pid_t child = fork();
  if (child == 0) _exit(ClosedWithoutAnswer(target) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(server.accepted(), 0u) << "another process's connection reached the server";

  // This process's own connection is carried to the server.
  std::thread([target] { ClosedWithoutAnswer(target); }).detach();
  EXPECT_TRUE(server.WaitForAccepted(1, std::chrono::seconds(5)));
}

}  // namespace
}  // namespace veln::rpc::transport::grpc
