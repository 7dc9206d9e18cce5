/*
 * Runs client stubs of four services against a FakeTransport and checks both directions: the path,
 * body and options that go out, and the message, metadata or CallStatus that comes back. Two tests
 * loop over EveryCall, whose lambdas share one signature, so different stubs and reply types fit
 * one table. The other tests use GetBalance for a single reply and ReadCheckpoints for a stream.
 * Each of them scripts the fake first, lets Await run the coroutine to its result, and then looks
 * at that result or at what the fake recorded.
 */
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rpc/proto/services/ledger_service.h"
#include "rpc/proto/services/state_service.h"
#include "rpc/proto/services/subscription_service.h"
#include "rpc/proto/services/transaction_execution_service.h"
#include "rpc/transport/reply_status.h"
#include "tests/support/fake_transport.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/run.h"

namespace veln::rpc::proto::services {
namespace {

using ::testing::HasSubstr;
using proto::testing::HexBytes;
using proto::testing::ToHex;
using tests::FakeTransport;
using transport::TransportError;
using transport::UnaryReply;
using transport::StatusCode;
using transport::Transport;

using CallOutcome = Status<CallStatus>;
using Call = boost::asio::awaitable<CallOutcome> (*)(std::shared_ptr<Transport>);

// Keeps the error and drops the reply, because the calls return different reply types and the
// table needs a single one. The empty return value means success.
template <class R>
CallOutcome Outcome(const R& result) {
  if (result.ok()) return {};
  return Err(result.error());
}

// Lets an expected body contain readable text instead of a long run of hex digits.
std::string AsciiHex(std::string_view text) {
  return ToHex(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// body_hex is the encoded request alone, and an empty string stands for a request of zero bytes.
// It is a std::string because one case builds it at run time.
struct CallCase {
  const char* name;
  Call call;
  const char* path;
  std::string body_hex;
};

std::vector<CallCase> EveryCall() {
  // The prefix 0x, the digits ab and 62 zeros make 66 characters, which is the length byte 42 in
  // the expected body. The 64 digits spell out the 32 bytes of the id.
  std::string object_id = "0xab" + std::string(62, '0');
  return {
      {"get_service_info",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         LedgerServiceClient stub(std::move(t));
         // No field is set, so the expected body is empty, but the call must still be sent.
         veln::GetServiceInfoRequest request;
         co_return Outcome(co_await stub.get_service_info(std::move(request)));
       },
       "/veln.rpc.LedgerService/GetServiceInfo", ""},
      {"get_object",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         LedgerServiceClient stub(std::move(t));
         std::array<std::uint8_t, 32> id{};
         id[0] = 0xab;
         // The id goes in as raw bytes and is expected on the wire as its 0x text, not as 32
         // bytes.
         veln::GetObjectRequest request = veln::GetObjectRequest::New(id);
         co_return Outcome(co_await stub.get_object(std::move(request)));
       },
       "/veln.rpc.LedgerService/GetObject", "0a 42 " + AsciiHex(object_id)},
      {"get_transaction",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         LedgerServiceClient stub(std::move(t));
         // The digest is field 1 with 3 bytes. The mask is field 2 with 8 bytes: the key 0a, the
         // length 06 and the six letters of its path.
         veln::GetTransactionRequest request =
             veln::GetTransactionRequest{}.WithDigest("abc").WithReadMask({{"digest"}});
         co_return Outcome(co_await stub.get_transaction(std::move(request)));
       },
       "/veln.rpc.LedgerService/GetTransaction", "0a 03 61 62 63 12 08 0a 06 64 69 67 65 73 74"},
      {"get_checkpoint",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         LedgerServiceClient stub(std::move(t));
         veln::GetCheckpointRequest request;
         // A zero that was set explicitly must be sent as 08 00. Leaving it out would produce the
         // same body as a request with no checkpoint chosen.
         request.checkpoint_id = std::uint64_t{0};
         co_return Outcome(co_await stub.get_checkpoint(std::move(request)));
       },
       "/veln.rpc.LedgerService/GetCheckpoint", "08 00"},
      {"get_epoch",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         LedgerServiceClient stub(std::move(t));
         veln::GetEpochRequest request{.epoch = 7};
         // An empty mask is still a present message, so it adds 12 00 after the epoch.
         request = std::move(request).WithReadMask({});
         co_return Outcome(co_await stub.get_epoch(std::move(request)));
       },
       "/veln.rpc.LedgerService/GetEpoch", "08 07 12 00"},
      {"get_balance",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         StateServiceClient stub(std::move(t));
         // An owner that is set but empty is sent as 0a 00 and not dropped.
         veln::GetBalanceRequest request{.owner = ""};
         co_return Outcome(co_await stub.get_balance(std::move(request)));
       },
       "/veln.rpc.StateService/GetBalance", "0a 00"},
      {"list_targets",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         StateServiceClient stub(std::move(t));
         veln::ListTargetsRequest request{.status = "open", .epoch = 3, .page_size = 2};
         co_return Outcome(co_await stub.list_targets(std::move(request)));
       },
       "/veln.rpc.StateService/ListTargets", "0a 04 6f 70 65 6e 10 03 18 02"},
      {"list_owned_objects",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         StateServiceClient stub(std::move(t));
         // Sets five fields, so the body shows all of them in number order: ff is the single byte
         // of the token and 22 00 is the empty mask.
         veln::ListOwnedObjectsRequest request{.owner = "a",
                                               .page_size = 1,
                                               .page_token = Bytes{0xff},
                                               .read_mask = FieldMask{},
                                               .object_type = "Coin"};
         co_return Outcome(co_await stub.list_owned_objects(std::move(request)));
       },
       "/veln.rpc.StateService/ListOwnedObjects", "0a 01 61 10 01 1a 01 ff 22 00 2a 04 43 6f 69 6e"},
      {"subscribe_checkpoints",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         SubscriptionServiceClient stub(std::move(t));
         veln::SubscribeCheckpointsRequest request =
             veln::SubscribeCheckpointsRequest{}.WithReadMask({{"a"}});
         co_return Outcome(co_await stub.subscribe_checkpoints(std::move(request)));
       },
       "/veln.rpc.SubscriptionService/SubscribeCheckpoints", "0a 03 0a 01 61"},
      {"execute_transaction",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         TransactionExecutionServiceClient stub(std::move(t));
         // The default transaction is present with zero bytes, giving 0a 00, while an empty list
         // of signatures adds nothing.
         veln::ExecuteTransactionRequest request =
             veln::ExecuteTransactionRequest::New(veln::Transaction{}).WithSignatures({});
         co_return Outcome(co_await stub.execute_transaction(std::move(request)));
       },
       "/veln.rpc.TransactionExecutionService/ExecuteTransaction", "0a 00"},
      {"simulate_transaction",
       [](std::shared_ptr<Transport> t) -> boost::asio::awaitable<CallOutcome> {
         TransactionExecutionServiceClient stub(std::move(t));
         // Two present but empty messages follow each other: 0a 00 for the transaction and 12 00
         // for the mask.
         veln::SimulateTransactionRequest request =
             veln::SimulateTransactionRequest{}.WithTransaction({}).WithReadMask({});
         co_return Outcome(co_await stub.simulate_transaction(std::move(request)));
       },
       "/veln.rpc.TransactionExecutionService/SimulateTransaction", "0a 00 12 00"},
  };
}

using tests::Await;

TEST(Stubs, EveryCallSendsItsRequestOnItsPath) {
  for (const CallCase& c : EveryCall()) {
    // Adds the name of the call to each failure message, since all calls share the same checks.
    SCOPED_TRACE(c.name);
    auto transport = std::make_shared<FakeTransport>();
    EXPECT_TRUE(Await(c.call(transport)).ok());
    // The checks below read sent[0], so the test has to stop here if nothing was recorded. More
    // than one entry would mean the stub sent its request twice.
    ASSERT_EQ(transport->sent.size(), 1u);
    EXPECT_EQ(transport->sent[0].path, c.path);
    // The expected text is parsed and printed again so that its spaces do not matter, and a
    // failure shows both sides as hex.
    EXPECT_EQ(ToHex(transport->sent[0].body), ToHex(HexBytes(c.body_hex)));
    EXPECT_EQ(transport->sent[0].options.max_reply_bytes, transport::kDefaultMaxReplyBytes);
    // Without explicit settings the stub passes on the default reply limit and sets no timeout.
    EXPECT_FALSE(transport->sent[0].options.timeout.has_value());
  }
}

TEST(Stubs, EveryCallReportsATransportThatIsNotReady) {
  for (const CallCase& c : EveryCall()) {
    SCOPED_TRACE(c.name);
    auto transport = std::make_shared<FakeTransport>();
    // Scripts a failure from before the request is sent. The checks below expect a general text
    // without the word "refused", code kUnknown, and no recorded request.
    transport->connect_error = TransportError{TransportError::Kind::kTransport, "refused"};
    const CallOutcome outcome = Await(c.call(transport));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().code, StatusCode::kUnknown);
    EXPECT_EQ(outcome.error().message, "Service was not ready: transport error");
    EXPECT_TRUE(transport->sent.empty());
  }
}

// The parameters are taken by value so that the coroutine frame owns them while it is suspended.
// References to temporaries of the caller could dangle by then.
boost::asio::awaitable<Result<Response<veln::GetBalanceResponse>, CallStatus>> GetBalance(
    std::shared_ptr<Transport> transport, StubSettings settings, Metadata metadata) {
  StateServiceClient stub(std::move(transport), settings);
  // A named request: g++ 12 destroys a temporary argument of a coroutine inside co_await twice.
  Request<veln::GetBalanceRequest> request(veln::GetBalanceRequest{.owner = "0x1"},
                                           std::move(metadata));
  co_return co_await stub.get_balance(std::move(request));
}

TEST(UnaryCall, DecodesTheReplyWithItsMetadataAndSendsTheRequestMetadata) {
  auto transport = std::make_shared<FakeTransport>();
  // balance 5, then an unknown field 9 (varint), which is skipped.
  transport->unary_reply = UnaryReply{HexBytes("08 05 48 01"), {{"x-node", "a"}, {"x-end", "b"}}};
  auto reply = Await(GetBalance(transport, {}, {{"x-request", "1"}}));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->message.balance, 5u);
  // The order of the reply metadata is compared too: x-node before x-end, as the transport
  // delivered it.
  EXPECT_EQ(reply->metadata, (Metadata{{"x-node", "a"}, {"x-end", "b"}}));
  EXPECT_EQ(transport->sent[0].options.metadata, (Metadata{{"x-request", "1"}}));
}

TEST(UnaryCall, PassesTheNodesStatusOnUnchanged) {
  auto transport = std::make_shared<FakeTransport>();
  const CallStatus refused{.code = StatusCode::kNotFound,
                          .message = "no such owner",
                          .details = {1, 2, 3},
                          .metadata = {{"k", "v"}}};
  // The error comes from the node and not from the stub, so code, message, detail bytes and
  // metadata must each arrive as they were set.
  transport->unary_reply = Err(refused);
  auto reply = Await(GetBalance(transport, {}, {}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, refused.code);
  EXPECT_EQ(reply.error().message, refused.message);
  EXPECT_EQ(reply.error().details, refused.details);
  EXPECT_EQ(reply.error().metadata, refused.metadata);
}

TEST(UnaryCall, MissingReplyIsInternal) {
  auto transport = std::make_shared<FakeTransport>();
  // Scripts the status for a call that ended without a message. The stub must report it as an
  // error and not return an empty balance.
  transport->unary_reply = Err(transport::MissingResponseMessage({}));
  auto reply = Await(GetBalance(transport, {}, {}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kInternal);
  EXPECT_EQ(reply.error().message, "Missing response message.");
}

TEST(UnaryCall, UndecodableReplyIsInternalWithTheDecoderText) {
  auto transport = std::make_shared<FakeTransport>();
  // Field 1 as a length-delimited value where a varint is declared.
  transport->unary_reply = UnaryReply{HexBytes("0a 01 00"), {{"k", "v"}}};
  auto reply = Await(GetBalance(transport, {}, {}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kInternal);
  EXPECT_THAT(reply.error().message, HasSubstr("failed to decode Protobuf message: "));
  // The decoder names the message and the field, and that text has to reach the caller inside the
  // status.
  EXPECT_THAT(reply.error().message, HasSubstr("GetBalanceResponse.balance: "));
  // The metadata of the reply is kept in the error, although the message itself could not be
  // decoded.
  EXPECT_EQ(reply.error().metadata, (Metadata{{"k", "v"}}));
}

TEST(UnaryCall, ReplyAboveTheLimitIsOutOfRangeEvenFromALaxTransport) {
  auto transport = std::make_shared<FakeTransport>();
  // The fake hands over all 4 bytes although it was told a limit of 3, so the error can come only
  // from the stub's own check. The limit is also passed to the transport, as the next check shows.
  transport->unary_reply = UnaryReply{HexBytes("08 05 48 01"), {}};
  auto reply = Await(GetBalance(transport, StubSettings{.max_reply_bytes = 3}, {}));
  EXPECT_EQ(transport->sent[0].options.max_reply_bytes, 3u);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kOutOfRange);
  EXPECT_EQ(reply.error().message,
            "Error, decoded message length too large: found 4 bytes, the limit is: 3 bytes");

  // The limit is inclusive: the same 4 bytes are accepted when the limit is 4.
  transport->sent.clear();
  EXPECT_TRUE(Await(GetBalance(transport, StubSettings{.max_reply_bytes = 4}, {})).ok());
}

// Reads the stream to its end and returns what each read gave: a cursor or the status code.
boost::asio::awaitable<std::vector<std::string>> ReadCheckpoints(
    std::shared_ptr<FakeTransport> transport, int reads) {
  SubscriptionServiceClient stub(transport);
  veln::SubscribeCheckpointsRequest request;
  auto stream = co_await stub.subscribe_checkpoints(std::move(request));
  std::vector<std::string> seen;
  if (!stream.ok()) {
    // The word "refused" marks a subscription that failed as a whole, so a test can tell it from
    // an error that arrives as an item.
    seen.push_back("refused " + std::to_string(static_cast<int>(stream.error().code)));
    co_return seen;
  }
  // The loop goes on after an end or an error, so that callers can see what later reads return. It
  // makes exactly the given number of reads.
  for (int i = 0; i < reads; ++i) {
    auto item = co_await stream->Next();
    if (!item.ok()) {
      seen.push_back(std::to_string(static_cast<int>(item.error().code)) + " " +
                     item.error().message);
    } else if (!item.value()) {
      seen.push_back("end");
    } else {
      // A message without a cursor is shown as cursor 0, the same as one that carries a zero.
      seen.push_back("cursor " + std::to_string(item.value()->cursor.value_or(0)));
    }
  }
  co_return seen;
}

TEST(SubscribeCheckpoints, ItemsThenTheEnd) {
  auto transport = std::make_shared<FakeTransport>();
  transport->stream_items = {std::optional(HexBytes("08 01")), std::optional(HexBytes("08 02"))};
  // Four reads on two items check that the end is reported again and not just once.
  EXPECT_EQ(Await(ReadCheckpoints(transport, 4)),
            (std::vector<std::string>{"cursor 1", "cursor 2", "end", "end"}));
}

TEST(SubscribeCheckpoints, AnUndecodableItemEndsTheStreamWithInternal) {
  auto transport = std::make_shared<FakeTransport>();
  // The second item is the key 08 without a value, so it cannot be decoded. The third is valid and
  // would show up as cursor 3 if reading went on after the error.
  transport->stream_items = {std::optional(HexBytes("08 01")), std::optional(HexBytes("08")),
                             std::optional(HexBytes("08 03"))};
  const auto seen = Await(ReadCheckpoints(transport, 4));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "cursor 1");
  // The leading 13 is the number of kInternal, the same code an undecodable single reply gets.
  EXPECT_THAT(seen[1], HasSubstr("13 failed to decode Protobuf message: "));
  EXPECT_EQ(seen[2], seen[1]);
  EXPECT_EQ(seen[3], seen[1]);
  // Four calls of Next led to two reads of the transport, one per item up to the bad one. The last
  // two calls were answered with the error already reported.
  EXPECT_EQ(*transport->stream_reads, 2) << "the stream is not read after it ended";
}

TEST(SubscribeCheckpoints, TheNodesFinalStatusIsTheLastItem) {
  auto transport = std::make_shared<FakeTransport>();
  // One item arrives and then the node ends the stream with a status. 14 is the number of
  // kUnavailable, and the third read repeats that status instead of reporting a normal end.
  transport->stream_items = {std::optional(HexBytes("08 01")),
                             Err(CallStatus{.code = StatusCode::kUnavailable, .message = "gone"})};
  EXPECT_EQ(Await(ReadCheckpoints(transport, 3)),
            (std::vector<std::string>{"cursor 1", "14 gone", "14 gone"}));
}

TEST(SubscribeCheckpoints, ARefusedSubscriptionIsItsStatus) {
  auto transport = std::make_shared<FakeTransport>();
  // The refusal comes back from the subscribe call itself, so there is no stream to read and the
  // single entry holds 7, the number of kPermissionDenied.
  transport->stream_refusal = CallStatus{.code = StatusCode::kPermissionDenied, .message = "no"};
  EXPECT_EQ(Await(ReadCheckpoints(transport, 1)), (std::vector<std::string>{"refused 7"}));
}

}  // namespace
}  // namespace veln::rpc::proto::services
