// Executing a transaction and waiting for its checkpoint, over a scripted node: the order of the
// calls, each of the five failures with its text, checkpoints that come early, late or never, and
// the conversion of the execution response.
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rpc/api/conversions.h"
#include "rpc/api/transaction_execution.h"
#include "runtime/timer.h"
#include "tests/sdk/client/fixtures.h"

namespace veln::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace execution = rpc::api::rpc_client::transaction_execution;
using execution::ExecuteAndWaitError;

// Scripts a node, runs execute_transaction_and_wait_for_checkpoint against it, and compares the
// recorded calls and the returned error with what was scripted. Run builds a client over network_
// and drives io_ until the call has its result, so a test sets up network_ before Run and inspects
// it afterwards. Handlers run inside the execution call, so what they send on the checkpoint
// stream is there before the execution response. The error's index tells how far the call came: 0
// to 2 without an execution response, 3 and 4 with one. The conversion tests at the end need no
// network and pass built messages straight to execute_transaction_response_try_from_proto.
constexpr char kDigest[] = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi";

// Digest and sender are enough here: the handlers do not check the transaction, and the digest is
// what the wait looks for in the checkpoints.
pv::ExecuteTransactionRequest RequestFor(const std::string& digest) {
  pv::Transaction transaction;
  transaction.digest = digest;
  transaction.sender = "0x1";
  return pv::ExecuteTransactionRequest::New(std::move(transaction));
}

// Gives each test its own io_context and scripted network, so recorded calls start at zero.
class ExecuteAndWait : public ::testing::Test {
 protected:
  // The default of 30 seconds keeps the time-out out of the way of tests that expect a checkpoint
  // or a stream failure; tests about the time-out pass a few milliseconds instead.
  Result<execution::ExecutionResponse, ExecuteAndWaitError> Run(
      pv::ExecuteTransactionRequest request,
      std::chrono::milliseconds timeout = std::chrono::milliseconds(30'000)) {
    // Built on each call from the current network_, so a test that replaces network_ between cases
    // gets a client over the new one.
    rpc::api::rpc_client::Client client("http://node", network_);
    return RunToEnd(io_, execution::execute_transaction_and_wait_for_checkpoint(
                             client, std::move(request), timeout));
  }

  // Declared first, so it outlives the network: the network's subscriptions hold timers on it.
  boost::asio::io_context io_;
  std::shared_ptr<ScriptedNetwork> network_ = std::make_shared<ScriptedNetwork>();
};

TEST_F(ExecuteAndWait, SubscribesFirstThenExecutesTheRequestUnchanged) {
  ExecuteAndCheckpoint(*network_, Executed());
  pv::ExecuteTransactionRequest request = RequestFor(kDigest);
  // A mask the test chose itself, so the comparison at the end would show a call that dropped or
  // replaced it.
  request.read_mask = rpc::proto::FieldMask{.paths = {"effects"}};
  // Passes a copy, because the original is compared with the sent request below.
  auto executed = Run(request);
  ASSERT_TRUE(executed.ok()) << executed.error().message();
  EXPECT_EQ(executed.value().message, Executed());
  ASSERT_EQ(network_->sent.size(), 2u);
  // The subscription has to be open first: a checkpoint published between the execution and a
  // later subscription would be missed, and the wait would run into its time-out.
  EXPECT_EQ(network_->sent[0].path, kSubscribe);
  EXPECT_EQ(network_->sent[1].path, kExecute);
  // The digests are what the wait matches on, so dropping that path from the mask would leave it
  // nothing to compare.
  EXPECT_THAT(network_->Request<pv::SubscribeCheckpointsRequest>(kSubscribe).read_mask->paths,
              ElementsAre("transactions.digest", "sequence_number"));
  EXPECT_EQ(network_->Request<pv::ExecuteTransactionRequest>(kExecute), request);
}

TEST_F(ExecuteAndWait, ReadsPastCheckpointsWithoutTheDigest) {
  // Three checkpoints are queued before the response: an empty one, one with a longer digest that
  // merely begins with kDigest, and one that lists kDigest in second place, so looking at the
  // first entry of each list is not enough.
  network_->handlers[kExecute] = [this](const Bytes&) -> Result<UnaryReply, CallStatus> {
    network_->SendCheckpoint({}, 1);
    network_->SendCheckpoint({"other", std::string(kDigest) + "x"}, 2);
    network_->SendCheckpoint({"other", kDigest}, 3);
    return UnaryReply{rpc::proto::Encode(Executed()), {}};
  };
  auto executed = Run(RequestFor(kDigest));
  EXPECT_TRUE(executed.ok()) << executed.error().message();
}

TEST_F(ExecuteAndWait, ACheckpointSentBeforeTheExecutionResponseIsStillFound) {
  // The node lists the transaction while the execution call is still in flight.
  ExecuteAndCheckpoint(*network_, Executed());
  // One millisecond leaves next to no time for a later checkpoint, so the wait has to find the one
  // already queued on the stream.
  auto executed = Run(RequestFor(kDigest), std::chrono::milliseconds(1));
  EXPECT_TRUE(executed.ok()) << executed.error().message();
}

TEST_F(ExecuteAndWait, TheTimeOutStartsWhenTheExecutionResponseArrives) {
  // The execution takes far longer than the time-out; the checkpoint is ready the moment its
  // response is. A timer started before the execution would have run out by then and win at least
  // every other time.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // The context first, so it outlives the round's network and the timers that network holds.
    boost::asio::io_context io;
    auto network = std::make_shared<ScriptedNetwork>();
    ExecuteAndCheckpoint(*network, Executed());
    // Holds the execution's answer back until ReleaseOne, which makes the execution as slow as the
    // test wants.
    network->held.insert(kExecute);
    rpc::api::rpc_client::Client client("http://node", network);
    auto executed = Start(io, execution::execute_transaction_and_wait_for_checkpoint(
                                  client, RequestFor(kDigest), std::chrono::milliseconds(20)));
    // The network is a parameter and not a capture: the lambda object is gone at the end of this
    // statement, while the coroutine keeps its own copy of its parameters.
    auto release = Start(io, [](std::shared_ptr<ScriptedNetwork> network) -> runtime::Task<int> {
      // 60 ms against a time-out of 20 ms: a timer started with the call would have expired about
      // 40 ms before the response.
      co_await runtime::Sleep(std::chrono::milliseconds(60));
      network->ReleaseOne();
      co_return 0;
    }(network));
    io.run();
    ASSERT_TRUE(executed->result.has_value());
    EXPECT_TRUE(executed->result->ok()) << executed->result->error().message();
  }
}

TEST_F(ExecuteAndWait, ACheckpointThatNeverComesTimesOut) {
  // Answers the execution and sends no checkpoint, so the timer is what ends the wait.
  network_->Answer(kExecute, Executed());
  auto executed = Run(RequestFor(kDigest), std::chrono::milliseconds(20));
  ASSERT_FALSE(executed.ok());
  EXPECT_EQ(executed.error().index(), 3u);
  EXPECT_EQ(executed.error().message(), "Transaction executed but checkpoint wait timed out");
  ASSERT_NE(executed.error().get_if<ExecuteAndWaitError::CheckpointTimeout>(), nullptr);
  // The error carries the execution response, so a caller still gets the effects of a transaction
  // that did execute.
  EXPECT_EQ(executed.error().get_if<ExecuteAndWaitError::CheckpointTimeout>()->response.message,
            Executed());
  EXPECT_TRUE(executed.error().executed());
}

TEST_F(ExecuteAndWait, AStreamThatEndsOrFailsIsTheStreamFailure) {
  struct Case {
    const char* name;
    // Empty means that the node closes the stream without a status; the expected text shows that
    // the client then reports Aborted with a message of its own.
    std::optional<CallStatus> end;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"ended by the node", std::nullopt,
       "Transaction executed but checkpoint stream had an error: status: Aborted, message: "
       "\"checkpoint stream ended unexpectedly\", details: b\"\", metadata: {}"},
      {"failed", CallStatus{.code = StatusCode::kUnavailable, .message = "gone"},
       "Transaction executed but checkpoint stream had an error: status: Unavailable, message: "
       "\"gone\", details: b\"\", metadata: {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network_ = std::make_shared<ScriptedNetwork>();
    // The stream ends before the response is returned, so the failure is already waiting when the
    // checkpoint wait begins. It must still come out as index 4, with executed() true, and not as
    // a failed execution.
    network_->handlers[kExecute] = [this, end = c.end](const Bytes&) -> Result<UnaryReply, CallStatus> {
      network_->SendCheckpoint({"other"});
      network_->EndStreams(end);
      return UnaryReply{rpc::proto::Encode(Executed()), {}};
    };
    auto executed = Run(RequestFor(kDigest));
    ASSERT_FALSE(executed.ok());
    EXPECT_EQ(executed.error().index(), 4u);
    EXPECT_EQ(executed.error().message(), c.text);
    EXPECT_TRUE(executed.error().executed());
  }
}

TEST_F(ExecuteAndWait, FailuresBeforeTheWaitExecuteNothingOrReportTheNode) {
  struct Case {
    const char* name;
    std::function<void(ScriptedNetwork&, pv::ExecuteTransactionRequest&)> arrange;
    std::size_t variant;
    std::string text;
    // Tells failures found before anything was executed (0 calls) from a refusal by the node (1
    // call). Index 0 alone cannot, since a refused subscription and a refused execution share it.
    std::size_t executions;
  };
  const std::vector<Case> cases = {
      {"subscription refused",
       [](ScriptedNetwork& n, pv::ExecuteTransactionRequest&) {
         n.stream_refusal = CallStatus{.code = StatusCode::kUnavailable, .message = "no"};
       },
       0, "RPC error: status: Unavailable, message: \"no\", details: b\"\", metadata: {}", 0},
      {"no transaction",
       [](ScriptedNetwork&, pv::ExecuteTransactionRequest& r) { r.transaction.reset(); }, 1,
       "Request is missing the required transaction field", 0},
      {"no digest",
       [](ScriptedNetwork&, pv::ExecuteTransactionRequest& r) { r.transaction->digest.reset(); },
       2,
       "Failed to convert transaction: error converting from protobuf: field: digest reason: "
       "FIELD_MISSING",
       0},
      {"execution refused",
       [](ScriptedNetwork& n, pv::ExecuteTransactionRequest&) {
         // The quotes in the message check the escaping: bad "sig" is printed with a backslash
         // before each quote.
         n.Refuse(kExecute, CallStatus{.code = StatusCode::kInvalidArgument, .message = "bad \"sig\""});
       },
       0,
       "RPC error: status: InvalidArgument, message: \"bad \\\"sig\\\"\", details: b\"\", "
       "metadata: {}",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network_ = std::make_shared<ScriptedNetwork>();
    // Set before arrange runs, so that the refused execution can replace this answer; the other
    // way round the answer would replace the refusal.
    network_->Answer(kExecute, Executed());
    pv::ExecuteTransactionRequest request = RequestFor(kDigest);
    c.arrange(*network_, request);
    auto executed = Run(std::move(request));
    ASSERT_FALSE(executed.ok());
    EXPECT_EQ(executed.error().index(), c.variant);
    EXPECT_EQ(executed.error().message(), c.text);
    EXPECT_FALSE(executed.error().executed());
    EXPECT_EQ(network_->CallsTo(kExecute), c.executions);
  }
}

// ---- The response conversion ----

std::string Missing(const std::string& field) {
  // Used as a whole message and also as the nested description inside the error of an enclosing
  // field.
  return "error converting from protobuf: field: " + field + " reason: FIELD_MISSING";
}

TEST(ExecuteTransactionResponse, ConvertsEffectsBalanceChangesAndObjects) {
  pv::ExecuteTransactionResponse response = Executed();
  // Amounts travel as decimal text and come out as signed numbers, so "-5" must become -5.
  response.transaction->balance_changes = {{.address = "0x2", .amount = "-5"},
                                           {.address = "0x3", .amount = "7"}};
  response.transaction->objects = pv::ObjectSet{.objects = {Coin("a", 9, types::VelnAddress())}};
  auto result = execution::execute_transaction_response_try_from_proto(response);
  ASSERT_TRUE(result.ok()) << result.error().to_string();
  ASSERT_EQ(result.value().balance_changes.size(), 2u);
  EXPECT_EQ(result.value().balance_changes[0].amount, -5);
  EXPECT_EQ(result.value().balance_changes[1].amount, 7);
  EXPECT_EQ(result.value().objects.size(), 1u);
  // The set is keyed by id and version; 3 is the version Coin gives when none is passed.
  EXPECT_NE(result.value().objects.get(Id("a"), types::Version{3}), nullptr);
  EXPECT_EQ(std::get<0>(result.value().effects.value).value.executed_epoch, 1u);
}

TEST(ExecuteTransactionResponse, NoObjectsIsTheEmptySet) {
  // Executed() leaves the objects field unset, which is valid, unlike an absent transaction or
  // absent effects.
  auto result = execution::execute_transaction_response_try_from_proto(Executed());
  ASSERT_TRUE(result.ok()) << result.error().to_string();
  EXPECT_TRUE(result.value().objects.empty());
}

TEST(ExecuteTransactionResponse, TheFirstMissingOrInvalidPartNamesItsField) {
  struct Case {
    const char* name;
    std::function<void(pv::ExecuteTransactionResponse&)> change;
    std::string text;
  };
  // Errors inside effects and objects are wrapped as FIELD_INVALID of the outer field with the
  // cause as description, while a balance change reports its own field, address, without a
  // wrapper.
  const std::vector<Case> cases = {
      {"no transaction", [](auto& r) { r.transaction.reset(); }, Missing("transaction")},
      {"no effects", [](auto& r) { r.transaction->effects.reset(); }, Missing("effects")},
      {"effects without status", [](auto& r) { r.transaction->effects->status.reset(); },
       "error converting from protobuf: field: effects reason: FIELD_INVALID description: " +
           Missing("status")},
      {"a balance change without address",
       [](auto& r) { r.transaction->balance_changes = {{.amount = "1"}}; }, Missing("address")},
      {"an object without owner",
       [](auto& r) {
         pv::Object coin = Coin("a", 9, types::VelnAddress());
         coin.owner.reset();
         r.transaction->objects = pv::ObjectSet{.objects = {coin}};
       },
       "error converting from protobuf: field: objects reason: FIELD_INVALID description: "
       "error converting from protobuf: field: object reason: FIELD_INVALID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh message for each case, since the changes remove parts of it.
    pv::ExecuteTransactionResponse response = Executed();
    c.change(response);
    auto result = execution::execute_transaction_response_try_from_proto(response);
    ASSERT_FALSE(result.ok());
    // Compares just the beginning, so the text may go on with deeper causes, as it can for the
    // object without owner.
    EXPECT_THAT(result.error().to_string(), StartsWith(c.text));
  }
}

}  // namespace
}  // namespace veln::tests
