// Unary and server-streaming calls through the gRPC transport against the in-process echo server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "rpc/transport/transport.h"
#include "rpc/transport/grpc/channel.h"
#include "rpc/transport/status_text.h"
#include "tests/rpc/transport/grpc/echo_server.h"
#include "tests/support/run.h"
#include "tests/support/refusing_port.h"

namespace veln::rpc::transport::grpc {
namespace {

namespace asio = boost::asio;
using tests::EchoServer;
using tests::RunToEnd;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::ElementsAre;
using ::testing::Pair;

// Both helpers copy by iterator, so zero bytes inside the data survive.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string S(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

using UnaryResult = Result<UnaryReply, CallStatus>;
using NextResult = Result<std::optional<Bytes>, CallStatus>;

// The messages of a stream up to its end, and how it ended.
struct Drained {
  std::vector<std::string> messages;
  // An ok result with an empty optional is a normal end; an error is the status that ended the
  // stream or refused its start.
  NextResult end;
};

// Reads one message at a time until Next() gives an error or an empty optional, and keeps what
// came before it. The arguments are taken by value so that the coroutine's frame owns them while
// it is suspended.
asio::awaitable<Drained> Drain(std::shared_ptr<Transport> transport, std::string path,
                               std::string request, CallOptions options = {}) {
  auto started = co_await transport->ServerStream(std::move(path), B(request), std::move(options));
  // A refused start is folded into end with no messages, so a test looks in one place whether the
  // failure came from the start or from a read.
  if (!started.ok()) co_return Drained{{}, Err(started.error())};
  std::unique_ptr<ReplyStream> stream = std::move(started).value();
  std::vector<std::string> messages;
  for (;;) {
    NextResult next = co_await stream->Next();
    if (!next.ok() || !next->has_value()) co_return Drained{std::move(messages), std::move(next)};
    // The first * opens the Result and the second the optional; the line above has checked both.
    messages.push_back(S(**next));
  }
}

class CallsTest : public ::testing::Test {
 protected:
  // Makes a new channel to the fixture's server each time, so the options of one call cannot
  // affect another that opened its own.
  std::shared_ptr<Transport> Open(ChannelOptions options = {}) {
    auto transport = OpenChannel(server_.url(), std::move(options));
    EXPECT_TRUE(transport.ok());
    return std::move(transport).value();
  }

  // Runs one call to its end on io_. Without a transport it opens a fresh one, which the local
  // pointer keeps alive until the reply is in; pass one to set channel options.
  UnaryResult Unary(const std::string& method, const std::string& request, CallOptions options = {},
                    std::shared_ptr<Transport> transport = nullptr) {
    if (!transport) transport = Open();
    return RunToEnd(io_, transport->Unary("/test.Echo/" + method, B(request), std::move(options)));
  }

  // Declared before io_ and so destroyed after it: coroutines still held by the io_context go away
  // while the server is up.
  EchoServer server_;
  asio::io_context io_;
};

TEST_F(CallsTest, UnaryRoundTripCarriesBytesAndResponseMetadata) {
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end: 3 raw bytes and the 5 of " body" make 8.
  const std::string binary("\x00\xff\x01 body", 8);
  UnaryResult reply = Unary("Echo", binary);
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(S(reply->message), binary);
  // One header is sent before the message and the other after it, as a trailer; the reply joins
  // them in one list.
  EXPECT_THAT(reply->metadata, Contains(Pair("x-server-header", "hello")));
  EXPECT_THAT(reply->metadata, Contains(Pair("x-trailer", "bye")));

  // An empty message is still a message, unlike the reply of "Empty", which has none.
  UnaryResult empty = Unary("Echo", "");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->message.empty());
}

TEST_F(CallsTest, ErrorStatusCarriesCodeMessageAndBinaryDetails) {
  const std::string details("\x0a\x00\xfe details", 11);
  // The server returns the request bytes as the status details, so the zero and the 0xfe have to
  // survive gRPC's binary trailer.
  UnaryResult reply = Unary("Fail", details);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kNotFound);
  EXPECT_EQ(reply.error().message, "missing (here)");
  EXPECT_EQ(S(reply.error().details), details);
  // The status text shows the details once, as the details.
  EXPECT_THAT(StatusText(reply.error()), Not(HasSubstr("grpc-status-details-bin")));
}

// The server finishes with an OK status and writes nothing. A unary call must have exactly one
// message, so the transport turns this success into an error of its own.
TEST_F(CallsTest, ReplyWithoutMessageIsMissingResponseMessage) {
  UnaryResult reply = Unary("Empty", "");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kInternal);
  EXPECT_EQ(reply.error().message, "Missing response message.");
}

TEST_F(CallsTest, ServerSeesCallMetadataWithExtraHeadersMerged) {
  // The extra headers replace the call's values under their names and leave other names alone.
  ChannelOptions options;
  // Two values under one name: both must arrive, in this order, and together displace the call's
  // own "x-extra".
  options.extra_headers = {{"x-extra", "one"}, {"x-extra", "two"}};
  CallOptions call;
  call.metadata = {{"x-extra", "call"}, {"x-call", "c"}};
  UnaryResult reply = Unary("Headers", "", call, Open(options));
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  // The server lists only names starting with "x-", sorted by name, which puts x-call first
  // although it was added last.
  EXPECT_EQ(S(reply->message), "x-call=c\nx-extra=one\nx-extra=two\n");

  // Without options the transport adds no "x-" header itself.
  UnaryResult plain = Unary("Headers", "");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(S(plain->message), "");
}

TEST_F(CallsTest, MetadataGrpcCannotSendFailsTheCallWithoutSendingIt) {
  // One case each for an upper-case letter in a name, a line break in a value, and a name starting
  // with a colon, which HTTP/2 keeps for its pseudo-headers.
  for (const Metadata& metadata : {Metadata{{"Upper", "v"}}, Metadata{{"x-ok", "line\nbreak"}},
                                   Metadata{{":path", "/x"}}}) {
    CallOptions call;
    call.metadata = metadata;
    UnaryResult reply = Unary("Echo", "", call);
    ASSERT_FALSE(reply.ok()) << metadata[0].first;
    EXPECT_EQ(reply.error().code, StatusCode::kInternal);
  }
  // Names ending in "-bin" may carry any bytes, so the same zero and 0xff that plain text values
  // exclude are accepted here.
  CallOptions binary;
  binary.metadata = {{"x-raw-bin", std::string("\x00\xff", 2)}};
  EXPECT_TRUE(Unary("Echo", "", binary).ok());
}

// The limit is inclusive and counts the message alone, without gRPC's frame prefix: with a limit
// of 10, a reply of 10 bytes passes and one of 11 is refused. "Big" answers with as many bytes as
// the request's number says.
TEST_F(CallsTest, ReplyAboveTheLimitIsRefusedWithOutOfRange) {
  struct Case {
    std::size_t size;
    std::optional<std::size_t> limit;  // default: 4 MiB
    bool accepted;
  };
  const Case cases[] = {
      {4 * 1024 * 1024, std::nullopt, true},
      {4 * 1024 * 1024 + 1, std::nullopt, false},
      {10, 10, true},
      {11, 10, false},
  };
  for (const Case& c : cases) {
    CallOptions call;
    // Without a limit the option is left untouched, so the first two rows test the default of
    // CallOptions and not a value set here.
    if (c.limit) call.max_reply_bytes = *c.limit;
    UnaryResult reply = Unary("Big", std::to_string(c.size), call);
    const std::size_t limit = c.limit.value_or(kDefaultMaxReplyBytes);
    if (c.accepted) {
      ASSERT_TRUE(reply.ok()) << c.size;
      EXPECT_EQ(reply->message.size(), c.size);
    } else {
      ASSERT_FALSE(reply.ok()) << c.size;
      EXPECT_EQ(reply.error().code, StatusCode::kOutOfRange);
      EXPECT_EQ(reply.error().message, "Error, decoded message length too large: found " +
                                           std::to_string(c.size) + " bytes, the limit is: " +
                                           std::to_string(limit) + " bytes");
    }
  }
}

// "Hang" neither replies nor finishes, so the deadline is what ends this call.
TEST_F(CallsTest, TimeoutEndsTheCallWithDeadlineExceeded) {
  CallOptions call;
  call.timeout = std::chrono::milliseconds(50);
  UnaryResult reply = Unary("Hang", "", call);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kDeadlineExceeded);
}

// OpenChannel() does not need a listening peer: it succeeds on a port that refuses connections,
// and the refusal shows up as the status of the first call.
TEST_F(CallsTest, UnreachableServiceFailsTheFirstCallNotTheChannel) {
  veln::test_support::RefusingPort refusing;
  auto transport = OpenChannel(refusing.http_url(), {});
  ASSERT_TRUE(transport.ok());
  UnaryResult reply = RunToEnd(io_, (*transport)->Unary("/test.Echo/Echo", B("x"), {}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kUnavailable);
}

TEST_F(CallsTest, ServerStreamDeliversEveryMessageThenEnds) {
  // Zero covers a stream whose first Next() is already the end.
  for (int n : {0, 1, 5}) {
    Drained drained = RunToEnd(io_, Drain(Open(), "/test.Echo/Stream", std::to_string(n)));
    ASSERT_TRUE(drained.end.ok()) << drained.end.error().message;
    EXPECT_FALSE(drained.end->has_value());
    ASSERT_EQ(drained.messages.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(drained.messages[i], "message " + std::to_string(i));
  }
}

// The messages written before the failure are delivered first; the error comes from the Next()
// after them and does not discard them.
TEST_F(CallsTest, ServerStreamEndsWithTheServersStatus) {
  Drained drained = RunToEnd(io_, Drain(Open(), "/test.Echo/StreamFail", "2"));
  EXPECT_THAT(drained.messages, ElementsAre("message 0", "message 1"));
  ASSERT_FALSE(drained.end.ok());
  EXPECT_EQ(drained.end.error().code, StatusCode::kAborted);
  EXPECT_EQ(drained.end.error().message, "stream broke");
}

// Asking again after the end must give the end again, not wait or fail. The second half calls a
// method the server does not know, and Drain puts that status in end whichever step reports it.
TEST_F(CallsTest, StreamEndIsRepeatedAndRefusedStartReportsTheStatus) {
  // The transport is a parameter and not a capture: a coroutine's parameters live in its frame,
  // while captures live in the lambda object.
  auto task = [](std::shared_ptr<Transport> transport) -> asio::awaitable<std::vector<NextResult>> {
    auto stream = co_await transport->ServerStream("/test.Echo/Stream", B("0"), {});
    std::vector<NextResult> ends;
    ends.push_back(co_await (*stream)->Next());
    ends.push_back(co_await (*stream)->Next());
    co_return ends;
  };
  std::vector<NextResult> ends = RunToEnd(io_, task(Open()));
  for (const NextResult& end : ends) {
    ASSERT_TRUE(end.ok());
    EXPECT_FALSE(end->has_value());
  }
  Drained refused = RunToEnd(io_, Drain(Open(), "/test.Echo/Nothing", ""));
  ASSERT_FALSE(refused.end.ok());
  EXPECT_EQ(refused.end.error().code, StatusCode::kUnimplemented);
}

TEST_F(CallsTest, StreamMessageAboveTheLimitEndsTheStream) {
  CallOptions call;
  call.max_reply_bytes = 8;  // "message 0" has 9 bytes
  // The limit holds for each message; the first is already one byte over, so nothing is delivered
  // before the error.
  Drained drained = RunToEnd(io_, Drain(Open(), "/test.Echo/Stream", "3", call));
  EXPECT_TRUE(drained.messages.empty());
  ASSERT_FALSE(drained.end.ok());
  EXPECT_EQ(drained.end.error().code, StatusCode::kOutOfRange);
}

// Cancellation: the server reports when a call waits for the client; the test then emits a
// cancellation on the io_context's thread, where the awaiting coroutine runs.
class CancelTest : public CallsTest {
 protected:
  // Call this before starting the call, because the server uses whatever callback is set at the
  // moment it begins to wait. The callback runs on a gRPC thread, and a cancellation signal must
  // not be emitted while another thread uses it, hence the post.
  void CancelWhenServerWaits() {
    server_.OnHang([this] {
      asio::post(io_, [this] { signal_.emit(asio::cancellation_type::terminal); });
    });
  }

  // Its slot has to be passed to RunToEnd, or emitting has no effect on the coroutine.
  asio::cancellation_signal signal_;
};

TEST_F(CancelTest, CancellingAPendingUnaryCallResumesWithCancelled) {
  CancelWhenServerWaits();
  // Held in a variable so that the second call goes over the same channel as the cancelled one.
  std::shared_ptr<Transport> transport = Open();
  UnaryResult reply = RunToEnd(io_, transport->Unary("/test.Echo/Hang", B(""), {}), signal_.slot());
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kCancelled);
  // The channel serves later calls.
  EXPECT_TRUE(RunToEnd(io_, transport->Unary("/test.Echo/Echo", B("again"), {})).ok());
}

TEST_F(CancelTest, CancellingAStreamMidwayResumesWithCancelled) {
  // After three messages the server waits; the cancellation is emitted once the coroutine has
  // read them and waits for the fourth.
  auto midway = [this](std::shared_ptr<Transport> transport) -> asio::awaitable<Drained> {
    auto stream = co_await transport->ServerStream("/test.Echo/StreamThenHang", B("3"), {});
    std::vector<std::string> messages;
    for (int i = 0; i < 3; ++i) messages.push_back(S(**co_await (*stream)->Next()));
    // Posted and not emitted directly: the handler can run only once this coroutine gives up the
    // thread, which it does by suspending in the Next() below.
    asio::post(io_, [this] { signal_.emit(asio::cancellation_type::terminal); });
    NextResult end = co_await (*stream)->Next();
    co_return Drained{std::move(messages), std::move(end)};
  };
  Drained drained = RunToEnd(io_, midway(Open()), signal_.slot());
  EXPECT_THAT(drained.messages, ElementsAre("message 0", "message 1", "message 2"));
  ASSERT_FALSE(drained.end.ok());
  EXPECT_EQ(drained.end.error().code, StatusCode::kCancelled);
}

// The cancelled call itself returns kCancelled as a value. The coroutine's cancellation state
// stays set, though, and Asio checks it at the next co_await of an awaitable, which throws before
// the second call is made; co_return is not reached.
TEST_F(CancelTest, CancelledCoroutineThrowsAtItsNextStep) {
  CancelWhenServerWaits();
  auto task = [](std::shared_ptr<Transport> transport) -> asio::awaitable<int> {
    UnaryResult reply = co_await transport->Unary("/test.Echo/Hang", B(""), {});
    EXPECT_EQ(reply.error().code, StatusCode::kCancelled);
    co_await transport->Unary("/test.Echo/Echo", B(""), {});
    co_return 0;
  };
  EXPECT_THROW(RunToEnd(io_, task(Open()), signal_.slot()), boost::system::system_error);
}

// No cancellation signal is involved: destroying the reader after one message is enough to end the
// call on the server.
TEST_F(CallsTest, DroppingAStreamReaderCancelsTheCall) {
  auto first_only = [](std::shared_ptr<Transport> transport) -> asio::awaitable<std::string> {
    auto stream = co_await transport->ServerStream("/test.Echo/StreamThenHang", B("1"), {});
    NextResult first = co_await (*stream)->Next();
    co_return S(**first);  // the reader is dropped here, while the server waits
  };
  EXPECT_EQ(RunToEnd(io_, first_only(Open())), "message 0");
  // The cancellation reaches the server asynchronously; a generous bound turns a regression into
  // a failed assertion instead of a hang until the runner's time-out.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The count is raised on a gRPC thread, so the test polls for it and then requires exactly one
  // cancellation.
  while (server_.cancelled_calls() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(server_.cancelled_calls(), 1);
}

}  // namespace
}  // namespace veln::rpc::transport::grpc
