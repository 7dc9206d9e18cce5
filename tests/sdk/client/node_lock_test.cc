// The node lock around a submission, over a scripted node run step by step: what waits for the
// checkpoint wait, what does not, and that the lock comes free on every failure and cancellation.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/sdk/client/fixtures.h"

namespace veln::tests {
namespace {

using Submission = Result<types::TransactionEffects, sdk::error::Error>;
using Listing = std::unique_ptr<rpc::api::client::OwnedObjects>;

// Starts submissions and queries as tasks on one io_context and looks at them between steps to see
// who holds the lock. A started task makes progress when Settle polls the context, and afterwards
// it has either finished or is suspended. The constructor's execution answer brings no checkpoint,
// so a submission stays in its wait, holding the lock, until SendTheCheckpoint, a failure, the
// time-out or Cancel ends it. The server version query serves as the probe: it finishes within one
// Settle when the lock is free and stays unfinished while it is held.
class NodeLock : public ::testing::Test {
 protected:
  NodeLock() {
    // One page with two coins and no next token, which gives each submission a gas coin to choose.
    network_->Answer(kListOwnedObjects, Page({Coin("b", 9, sender_), Coin("c", 4, sender_)}));
    network_->Answer(kExecute, Executed());  // the checkpoint comes when the test sends it
    pv::GetServiceInfoResponse info;
    info.server = "node/0.1.8";
    network_->Answer(kGetServiceInfo, info);
  }

  std::shared_ptr<Started<Submission>> StartSubmission() {
    // Client, signer and sender go in by value, so the coroutine owns them while it is suspended;
    // the key pair is duplicated through copy().
    return Start(io_, [](sdk::VelnClient client, sdk::keypair::Keypair signer,
                         types::VelnAddress sender) -> runtime::Task<Submission> {
      types::TransactionKind kind = types::kind::SetCommissionRate{5};
      co_return co_await client.sign_and_execute_with_retry(std::move(kind), signer, "SetCommissionRate",
                                                            sender);
    }(client_, signer_.copy(), sender_));
  }

  std::shared_ptr<Started<Result<std::string, CallStatus>>> StartQuery() {
    return Start(io_, [](sdk::VelnClient client) -> runtime::Task<Result<std::string, CallStatus>> {
      co_return co_await client.get_server_version();
    }(client_));
  }

  void SendTheCheckpoint() {
    // The digest comes from the recorded execution request, so this works once a submission has
    // reached the execution call.
    network_->SendCheckpoint({DigestSent(network_->Request<pv::ExecuteTransactionRequest>(kExecute))});
  }

  // A query run to its end succeeds: nothing holds the lock any more.
  void ExpectTheLockFree() {
    auto query = StartQuery();
    Settle(io_);
    ASSERT_TRUE(query->finished);
    ASSERT_TRUE(query->result.has_value());
    EXPECT_TRUE(query->result->ok());
  }

  boost::asio::io_context io_;
  // Declaration order matters: client_ is built from network_, and sender_ from signer_.
  std::shared_ptr<ScriptedNetwork> network_ = std::make_shared<ScriptedNetwork>();
  sdk::VelnClient client_ = ClientOver(network_);
  sdk::keypair::Keypair signer_ = Signer();
  types::VelnAddress sender_ = signer_.address();
};

TEST_F(NodeLock, AQueryDuringTheCheckpointWaitWaitsThenRuns) {
  auto submission = StartSubmission();
  Settle(io_);
  // The execution has been called and the submission is unfinished, so it is now in the checkpoint
  // wait.
  ASSERT_EQ(network_->CallsTo(kExecute), 1u);
  ASSERT_FALSE(submission->finished);
  auto query = StartQuery();
  Settle(io_);
  EXPECT_FALSE(query->finished);
  // The query waits before it calls the node, not after.
  EXPECT_EQ(network_->CallsTo(kGetServiceInfo), 0u);

  SendTheCheckpoint();
  // One Settle covers both: the submission ends and frees the lock, and the waiting query then
  // runs.
  Settle(io_);
  ASSERT_TRUE(submission->finished);
  EXPECT_TRUE(submission->result->ok()) << submission->result->error().message();
  ASSERT_TRUE(query->finished);
  EXPECT_EQ(query->result->value(), "node/0.1.8");
}

TEST_F(NodeLock, ListingsAlreadyCreatedKeepPagingDuringTheWait) {
  pv::ListOwnedObjectsRequest request;
  request.owner = sender_.to_hex();
  // Created before the submission starts, while the lock is free.
  auto created = Start(io_, client_.list_owned_objects(request));
  Settle(io_);
  ASSERT_TRUE(created->finished);
  Listing listing = std::move(*created->result);

  auto submission = StartSubmission();
  Settle(io_);
  ASSERT_EQ(network_->CallsTo(kExecute), 1u);
  // Counted after the submission began, because choosing its gas coin lists objects too.
  const std::size_t pages_before = network_->CallsTo(kListOwnedObjects);
  auto read = Start(io_, [](rpc::api::client::OwnedObjects& objects) -> runtime::Task<int> {
    int count = 0;
    while (co_await objects.Next()) ++count;
    co_return count;
  }(*listing));
  Settle(io_);
  ASSERT_TRUE(read->finished);
  EXPECT_EQ(*read->result, 2);
  EXPECT_EQ(network_->CallsTo(kListOwnedObjects), pages_before + 1);
  EXPECT_FALSE(submission->finished);
  SendTheCheckpoint();
  Settle(io_);
  EXPECT_TRUE(submission->finished);
}

TEST_F(NodeLock, IsReleasedWhenTheSubmissionFails) {
  struct Case {
    const char* name;
    std::function<void(ScriptedNetwork&)> arrange;
  };
  const std::vector<Case> cases = {
      {"subscription refused",
       [](ScriptedNetwork& n) { n.stream_refusal = CallStatus{.code = StatusCode::kUnavailable}; }},
      {"execution refused",
       [](ScriptedNetwork& n) { n.Refuse(kExecute, CallStatus{.code = StatusCode::kInternal}); }},
      {"stream ended", [](ScriptedNetwork& n) {
         n.handlers[kExecute] = [&n](const Bytes&) -> Result<UnaryReply, CallStatus> {
           n.EndStreams();
           return UnaryReply{rpc::proto::Encode(Executed()), {}};
         };
       }},
      {"response without effects", [](ScriptedNetwork& n) {
         pv::ExecuteTransactionResponse response = Executed();
         response.transaction->effects.reset();
         // The checkpoint does arrive, so the failure comes from the response without effects and
         // not from the wait.
         ExecuteAndCheckpoint(n, response);
       }},
      {"failed effects", [](ScriptedNetwork& n) {
         ExecuteAndCheckpoint(n, Executed(Effects({.success = false, .error = pv::ExecutionError{.kind = 1}})));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*network_);
    auto submission = StartSubmission();
    Settle(io_);
    ASSERT_TRUE(submission->finished);
    EXPECT_FALSE(submission->result->ok());
    ExpectTheLockFree();
    network_->stream_refusal.reset();
  }
}

TEST_F(NodeLock, IsReleasedWhenTheCheckpointWaitTimesOut) {
  client_ = ClientOver(network_, std::chrono::milliseconds(10));
  auto submission = StartSubmission();
  io_.restart();
  // Blocks until the 10 ms timer has fired and no work is left; Settle would return without
  // waiting for it.
  io_.run();
  ASSERT_TRUE(submission->finished);
  EXPECT_FALSE(submission->result->ok());
  ExpectTheLockFree();
}

TEST_F(NodeLock, IsReleasedWhenCancelledDuringTheCheckpointWait) {
  auto submission = StartSubmission();
  Settle(io_);
  ASSERT_EQ(network_->CallsTo(kExecute), 1u);
  auto query = StartQuery();
  Settle(io_);
  ASSERT_FALSE(query->finished);
  submission->Cancel();
  Settle(io_);
  EXPECT_TRUE(submission->finished);
  // A cancelled task finishes without a result, unlike a failed one, which holds an error.
  EXPECT_FALSE(submission->result.has_value());
  // The query was already in line, so the cancelled submission must have passed the lock on.
  ASSERT_TRUE(query->finished);
  EXPECT_TRUE(query->result->ok());
}

TEST_F(NodeLock, IsReleasedWhenCancelledWhileWaitingForIt) {
  auto first = StartSubmission();
  Settle(io_);
  ASSERT_EQ(network_->CallsTo(kExecute), 1u);
  auto second = StartSubmission();
  Settle(io_);
  ASSERT_FALSE(second->finished);  // signed, in line for the lock
  second->Cancel();
  Settle(io_);
  EXPECT_TRUE(second->finished);
  EXPECT_FALSE(second->result.has_value());

  auto query = StartQuery();
  // The recorded execution request is still the first submission's, as the second was cancelled
  // before it sent one.
  SendTheCheckpoint();
  Settle(io_);
  EXPECT_TRUE(first->finished);
  ASSERT_TRUE(query->finished);
  EXPECT_TRUE(query->result->ok());
  // Still one call: the cancelled submission did not execute after the lock came free.
  EXPECT_EQ(network_->CallsTo(kExecute), 1u);
}

}  // namespace
}  // namespace veln::tests
