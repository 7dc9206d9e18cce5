// The three side-service clients and the SDK's scoring and admin operations over a scripted
// transport: the paths and bodies sent, the statuses of replies that cannot be handed on, the
// texts callers see, and the one-at-a-time use of a client behind its mutex.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "rpc/transport/status_text.h"
#include "sdk/side_services/admin_client.h"
#include "sdk/side_services/faucet_client.h"
#include "sdk/side_services/scoring_client.h"
#include "tests/sdk/side_services/operations_through_client.h"
#include "tests/support/run.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/fake_transport.h"
#include "types/bcs/encode.h"

namespace veln::sdk::side_services {
namespace {

using admin::AdminClient;
using admin::AdvanceEpochRequest;
using faucet::FaucetClient;
using faucet::GasRequest;
using faucet::GasResponse;
using rpc::proto::testing::HexBytes;
using rpc::proto::testing::ToHex;
using rpc::transport::CallStatus;
using rpc::transport::Bytes;
using rpc::transport::StatusCode;
using rpc::transport::TransportError;
using rpc::transport::UnaryReply;
using scoring::HealthRequest;
using scoring::ScoreRequest;
using scoring::ScoreResponse;
using scoring::ScoringClient;
using tests::FakeTransport;
using tests::RunToEnd;

template <class R>
Bytes BcsBytes(const R& record) {
  auto bytes = types::bcs::Encode(record);
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? std::move(bytes).value() : Bytes{};
}

const ScoreRequest kScoreRequest{
    .data_url = "http://data",
    .data_checksum = "sum",
    .data_size = 7,
    .model_manifests = {{.url = "u", .checksum = "c", .size = 5, .decryption_key = "k"}},
    .target_embedding = {1.5f, -2.0f},
    .seed = 3};
const ScoreResponse kScoreResponse{
    .winner = 1, .loss_score = {0.25f}, .embedding = {1.0f, 2.0f}, .distance = {0.5f, 0.75f}};

// One call of any client as a status: the status itself, or OK for a reply.
using CallOutcome = Status<CallStatus>;
using Call = boost::asio::awaitable<CallOutcome> (*)(std::shared_ptr<FakeTransport>);

template <class R>
CallOutcome Outcome(const R& result) {
  if (result.ok()) return {};
  return Err(result.error());
}

struct CallCase {
  const char* name;
  Call call;
  const char* path;
  Bytes body;
  Bytes good_reply;
};

std::vector<CallCase> EveryCall() {
  return {
      {"request_gas",
       [](std::shared_ptr<FakeTransport> t) -> boost::asio::awaitable<CallOutcome> {
         FaucetClient client(std::move(t));
         GasRequest request{.recipient = "0xAB"};
         co_return Outcome(co_await client.request_gas(std::move(request)));
       },
       "/faucet.Faucet/RequestGas", HexBytes("04 30 78 41 42"),
       BcsBytes(GasResponse{.status = "Success", .coins_sent = {{7, "0x1", "d"}}})},
      {"score",
       [](std::shared_ptr<FakeTransport> t) -> boost::asio::awaitable<CallOutcome> {
         ScoringClient client(std::move(t));
         ScoreRequest request = kScoreRequest;
         co_return Outcome(co_await client.score(std::move(request)));
       },
       "/scoring.Scoring/Score", BcsBytes(kScoreRequest), BcsBytes(kScoreResponse)},
      {"health",
       [](std::shared_ptr<FakeTransport> t) -> boost::asio::awaitable<CallOutcome> {
         ScoringClient client(std::move(t));
         HealthRequest request;
         co_return Outcome(co_await client.health(request));
       },
       "/scoring.Scoring/Health", Bytes{}, HexBytes("01")},
      {"advance_epoch",
       [](std::shared_ptr<FakeTransport> t) -> boost::asio::awaitable<CallOutcome> {
         AdminClient client(std::move(t));
         AdvanceEpochRequest request;
         co_return Outcome(co_await client.advance_epoch(request));
       },
       "/admin.Admin/AdvanceEpoch", Bytes{}, HexBytes("05 00 00 00 00 00 00 00")},
  };
}

class EveryClientCall : public ::testing::TestWithParam<CallCase> {
 protected:
  CallOutcome Run() { return RunToEnd(io_, GetParam().call(transport_)); }

  boost::asio::io_context io_;
  std::shared_ptr<FakeTransport> transport_ = std::make_shared<FakeTransport>();
};

TEST_P(EveryClientCall, SendsTheRecordOnItsPathWithoutOptionsOfItsOwn) {
  transport_->unary_reply = UnaryReply{GetParam().good_reply, {}};
  EXPECT_TRUE(Run().ok());
  ASSERT_EQ(transport_->sent.size(), 1u);
  const FakeTransport::SentCall& sent = transport_->sent[0];
  EXPECT_EQ(sent.path, GetParam().path);
  EXPECT_EQ(ToHex(sent.body), ToHex(GetParam().body));
  EXPECT_TRUE(sent.options.metadata.empty());
  EXPECT_EQ(sent.options.max_reply_bytes, 4u * 1024 * 1024);
  EXPECT_FALSE(sent.options.timeout.has_value());
}

TEST_P(EveryClientCall, AChannelThatIsNotReadySendsNothing) {
  transport_->connect_error = TransportError{TransportError::Kind::kTransport, "refused"};
  CallOutcome outcome = Run();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().code, StatusCode::kUnknown);
  EXPECT_EQ(outcome.error().message, "Service was not ready: transport error");
  EXPECT_TRUE(transport_->sent.empty());
}

TEST_P(EveryClientCall, TheServersStatusComesBackUnchanged) {
  const CallStatus refusal{.code = StatusCode::kNotFound,
                           .message = "x",
                           .details = HexBytes("08 05"),
                           .metadata = {{"k", "v"}}};
  transport_->unary_reply = Err(refusal);
  CallOutcome outcome = Run();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), refusal);
}

TEST_P(EveryClientCall, AnEmptyReplyBodyIsAMissingMessage) {
  transport_->unary_reply = UnaryReply{Bytes{}, {{"k", "v"}}};
  CallOutcome outcome = Run();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().code, StatusCode::kInternal);
  EXPECT_EQ(outcome.error().message, "Missing response message.");
  EXPECT_EQ(outcome.error().metadata, (rpc::transport::Metadata{{"k", "v"}}));
  EXPECT_EQ(rpc::transport::ServiceStatusText(outcome.error()),
            "code: 'Internal error', message: \"Missing response message.\"");
}

TEST_P(EveryClientCall, BytesAfterTheRecordFailTheCall) {
  Bytes body = GetParam().good_reply;
  body.push_back(0);
  transport_->unary_reply = UnaryReply{body, {}};
  CallOutcome outcome = Run();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().code, StatusCode::kInternal);
  EXPECT_EQ(outcome.error().message, "remaining input");
}

TEST_P(EveryClientCall, AReplyAboveFourMebibytesIsOutOfRange) {
  Bytes body = GetParam().good_reply;
  body.resize(4 * 1024 * 1024 + 1);
  transport_->unary_reply = UnaryReply{body, {}};
  CallOutcome outcome = Run();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().code, StatusCode::kOutOfRange);
  EXPECT_EQ(outcome.error().message,
            "Error, decoded message length too large: found 4194305 bytes, the limit is: 4194304 bytes");
}

TEST_P(EveryClientCall, AClientStaysUsableAfterAFailedCall) {
  transport_->unary_reply = UnaryReply{HexBytes("ff"), {}};
  EXPECT_FALSE(Run().ok());
  transport_->unary_reply = UnaryReply{GetParam().good_reply, {}};
  EXPECT_TRUE(Run().ok());
}

INSTANTIATE_TEST_SUITE_P(SideServices, EveryClientCall, ::testing::ValuesIn(EveryCall()),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnreadableReply {
  const char* name;
  Call call;
  const char* body_hex;
  const char* message;
};

class UnreadableReplies : public ::testing::TestWithParam<UnreadableReply> {};

TEST_P(UnreadableReplies, FailWithTheReadersText) {
  boost::asio::io_context io;
  auto transport = std::make_shared<FakeTransport>();
  transport->unary_reply = UnaryReply{HexBytes(GetParam().body_hex), {}};
  CallOutcome outcome = RunToEnd(io, GetParam().call(transport));
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().code, StatusCode::kInternal);
  EXPECT_EQ(outcome.error().message, GetParam().message);
  EXPECT_TRUE(outcome.error().details.empty());
  EXPECT_FALSE(outcome.error().source.has_value());
}

std::vector<UnreadableReply> UnreadableReplyCases() {
  const std::vector<CallCase> calls = EveryCall();
  const Call gas = calls[0].call;
  const Call score = calls[1].call;
  const Call health = calls[2].call;
  const Call epoch = calls[3].call;
  return {
      {"bool_2", health, "02", "expected boolean"},
      {"short_epoch", epoch, "01 02 03 04 05 06 07", "unexpected end of input"},
      {"bad_utf8_status", gas, "01 ff 00", "malformed utf8"},
      {"forged_coin_count", gas, "00 c0 84 3d 00 00 00 00 00 00 00 00 00 00", "unexpected end of input"},
      {"non_minimal_count", gas, "00 80 00", "ULEB128 encoding was not minimal in size"},
      {"short_score", score, "01 00 00 00 00 00 00 00 01", "unexpected end of input"},
  };
}

INSTANTIATE_TEST_SUITE_P(SideServices, UnreadableReplies, ::testing::ValuesIn(UnreadableReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SideServiceReplies, RecordsAndMetadataArriveAsSent) {
  boost::asio::io_context io;
  auto transport = std::make_shared<FakeTransport>();
  const GasResponse gas{.status = "Success", .coins_sent = {{7, "0x1", "d1"}, {8, "0x2", "d2"}}};
  transport->unary_reply = UnaryReply{BcsBytes(gas), {{"x-a", "1"}, {"x-b", "2"}}};
  FaucetClient faucet(transport);
  auto reply = RunToEnd(io, faucet.request_gas(GasRequest{.recipient = "anything"}));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value().message, gas);
  EXPECT_EQ(reply.value().metadata, (rpc::transport::Metadata{{"x-a", "1"}, {"x-b", "2"}}));

  transport->unary_reply = UnaryReply{BcsBytes(kScoreResponse), {}};
  ScoringClient scoring(transport);
  auto score = RunToEnd(io, scoring.score(kScoreRequest));
  ASSERT_TRUE(score.ok());
  EXPECT_EQ(score.value(), kScoreResponse);
}

// ---------------------------------------------------------------------------------------------
// The SDK operations

TEST(SideServiceOperations, AnEmptySlotNamesTheMissingUrl) {
  boost::asio::io_context io;
  auto score = RunToEnd(io, Score(nullptr, kScoreRequest));
  auto health = RunToEnd(io, ScoringHealth(nullptr));
  auto epoch = RunToEnd(io, AdvanceEpoch(nullptr));
  ASSERT_FALSE(score.ok());
  ASSERT_FALSE(health.ok());
  ASSERT_FALSE(epoch.ok());
  const std::string no_scoring =
      "Service not configured: No scoring_url was provided when creating VelnClient";
  EXPECT_EQ(score.error().message(), no_scoring);
  EXPECT_EQ(health.error().message(), no_scoring);
  EXPECT_EQ(epoch.error().message(),
            "Service not configured: No admin_url was provided when creating VelnClient");
  EXPECT_NE(epoch.error().get_if<error::Error::ServiceNotConfigured>(), nullptr);
}

TEST(SideServiceOperations, AStatusBecomesAGrpcErrorWithTheServiceText) {
  boost::asio::io_context io;
  auto transport = std::make_shared<FakeTransport>();
  transport->unary_reply = Err(CallStatus{.code = StatusCode::kNotFound, .message = "no \"such\" model"});
  auto scoring = MakeSlot(ScoringClient(transport));
  auto admin = MakeSlot(AdminClient(transport));
  const std::string expected =
      "gRPC error: code: 'Some requested entity was not found', message: \"no \\\"such\\\" model\"";
  auto score = RunToEnd(io, Score(scoring, kScoreRequest));
  auto health = RunToEnd(io, ScoringHealth(scoring));
  auto epoch = RunToEnd(io, AdvanceEpoch(admin));
  ASSERT_FALSE(score.ok());
  ASSERT_FALSE(health.ok());
  ASSERT_FALSE(epoch.ok());
  EXPECT_EQ(score.error().message(), expected);
  EXPECT_EQ(health.error().message(), expected);
  EXPECT_EQ(epoch.error().message(), expected);
  EXPECT_NE(score.error().get_if<error::Error::Grpc>(), nullptr);
}

TEST(SideServiceOperations, ALocalStatusShowsItsSource) {
  boost::asio::io_context io;
  auto transport = std::make_shared<FakeTransport>();
  transport->unary_reply = Err(CallStatus{.code = StatusCode::kUnknown, .message = "m", .source = "why"});
  auto epoch = RunToEnd(io, AdvanceEpoch(MakeSlot(AdminClient(transport))));
  ASSERT_FALSE(epoch.ok());
  EXPECT_EQ(epoch.error().message(), "gRPC error: code: 'Unknown error', message: \"m\", source: why");
}

TEST(SideServiceOperations, SuccessGivesTheFieldTheCallerUses) {
  boost::asio::io_context io;
  auto transport = std::make_shared<FakeTransport>();
  auto scoring = MakeSlot(ScoringClient(transport));
  transport->unary_reply = UnaryReply{HexBytes("00"), {}};
  auto health = RunToEnd(io, ScoringHealth(scoring));
  ASSERT_TRUE(health.ok());
  EXPECT_FALSE(health.value());
  transport->unary_reply = UnaryReply{HexBytes("ff ff ff ff ff ff ff ff"), {}};
  auto epoch = RunToEnd(io, AdvanceEpoch(MakeSlot(AdminClient(transport))));
  ASSERT_TRUE(epoch.ok());
  EXPECT_EQ(epoch.value(), UINT64_MAX);
  transport->unary_reply = UnaryReply{BcsBytes(kScoreResponse), {}};
  auto score = RunToEnd(io, Score(scoring, kScoreRequest));
  ASSERT_TRUE(score.ok());
  EXPECT_EQ(score.value(), kScoreResponse);
}

// A transport whose calls wait, each until the test lets it answer, so the order of what is sent
// can be watched while calls are in flight. A call whose caller is cancelled while it waits ends
// with kCancelled, as the gRPC transport's does.
class GatedTransport : public FakeTransport {
 public:
  boost::asio::awaitable<Result<UnaryReply, CallStatus>> Unary(std::string path, Bytes request,
                                                               rpc::transport::CallOptions options) override {
    sent.push_back({std::move(path), std::move(request), std::move(options)});
    auto gate = std::make_shared<Gate>(co_await boost::asio::this_coro::executor);
    gates_.push_back(gate);
    boost::system::error_code ignored;
    co_await gate->timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
    if (!gate->opened) co_return Err(CallStatus{.code = StatusCode::kCancelled});
    co_return unary_reply;
  }

  // Lets the earliest waiting call answer.
  void OpenOne() {
    ASSERT_FALSE(gates_.empty());
    gates_.front()->opened = true;
    gates_.front()->timer.cancel();
    gates_.pop_front();
  }

 private:
  struct Gate {
    explicit Gate(const boost::asio::any_io_executor& executor)
        : timer(executor, std::chrono::steady_clock::time_point::max()) {}
    boost::asio::steady_timer timer;
    bool opened = false;
  };
  std::deque<std::shared_ptr<Gate>> gates_;
};

class OneCallAtATime : public ::testing::Test {
 protected:
  void Start(boost::asio::cancellation_slot slot = {}) {
    boost::asio::co_spawn(io_, tests::Optional(Score(scoring_, kScoreRequest)),
                          boost::asio::bind_cancellation_slot(
                              slot, [this](std::exception_ptr failure, auto result) {
                                ++finished_;
                                if (!failure && result && result->ok()) ++succeeded_;
                              }));
  }
  void Settle() {
    io_.restart();
    io_.poll();
  }

  boost::asio::io_context io_;
  std::shared_ptr<GatedTransport> transport_ = std::make_shared<GatedTransport>();
  ClientSlot<ScoringClient> scoring_ = MakeSlot(ScoringClient(transport_));
  int finished_ = 0;
  int succeeded_ = 0;
};

TEST_F(OneCallAtATime, TheSecondRequestWaitsForTheFirstReply) {
  transport_->unary_reply = UnaryReply{BcsBytes(kScoreResponse), {}};
  Start();
  Start();
  Settle();
  EXPECT_EQ(transport_->sent.size(), 1u);
  EXPECT_EQ(scoring_->mutex.waiting(), 1u);
  transport_->OpenOne();
  Settle();
  EXPECT_EQ(succeeded_, 1);
  EXPECT_EQ(transport_->sent.size(), 2u);
  transport_->OpenOne();
  Settle();
  EXPECT_EQ(succeeded_, 2);
}

TEST_F(OneCallAtATime, ACancelledCallFreesTheClient) {
  transport_->unary_reply = UnaryReply{BcsBytes(kScoreResponse), {}};
  boost::asio::cancellation_signal cancel_first;
  Start(cancel_first.slot());
  Start();
  Settle();
  ASSERT_EQ(transport_->sent.size(), 1u);
  cancel_first.emit(boost::asio::cancellation_type::terminal);
  Settle();
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(succeeded_, 0);
  EXPECT_EQ(transport_->sent.size(), 2u);
  transport_->OpenOne();  // the cancelled call's gate, already passed
  transport_->OpenOne();
  Settle();
  EXPECT_EQ(finished_, 2);
  EXPECT_EQ(succeeded_, 1);
}

}  // namespace
}  // namespace veln::sdk::side_services
