// The SDK client against the local test network, which checks every submitted transaction with its
// own BCS, digest and signature code: transfers signed, executed and confirmed, the gas coin
// chosen, lock conflicts and lost checkpoints switched on in the network, and the builder refusing a
// side service it cannot reach.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/client/veln_client_builder.h"
#include "tests/sdk/client/fixtures.h"
#include "tests/support/localnet_suite.h"
#include "tests/support/refusing_port.h"

namespace veln::tests {
namespace {

using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Sends real transactions through VelnClient and judges them by listing the owner's coins before
// and after. SetUp connects client_ through the builder, Fund supplies coins, Transfer spends the
// last-listed coin while the client picks the gas coin itself, and Changed tells which coins moved
// to another version. Faults are set as JSON after funding, so the funding does not meet them, and
// the recorded warnings show the retries behind a result. Each test uses signer seeds of its own,
// which keeps its coins apart from those of the other tests.
constexpr std::uint64_t kAmount = 1'000'000;

class SdkClientOnLocalnet : public LocalnetSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NetworkStarted());
    Connect(std::chrono::seconds(30));
  }

  // Can be called again within a test: emplace drops the current client and puts one with the new
  // time-out in its place.
  void Connect(runtime::Clock::duration checkpoint_timeout) {
    auto built = Await(sdk::VelnClientBuilder()
                           .checkpoint_timeout(checkpoint_timeout)
                           .build(network_->Url("node")));
    ASSERT_TRUE(built.ok()) << built.error().message();
    client_.emplace(std::move(built).value());
  }

  // Five coins of equal balance from the faucet for the signer's address.
  static void Fund(const sdk::keypair::Keypair& signer) {
    // The faucet is given the address with "0x", while the listing request below takes the bare
    // digits of to_hex.
    RequestGas("0x" + signer.address().to_hex());
  }

  // The owner's coins in the node's order.
  std::vector<types::Object> Coins(const types::VelnAddress& owner) {
    pv::ListOwnedObjectsRequest request;
    request.owner = owner.to_hex();
    request.object_type = "Coin";
    // The lambda captures nothing and takes client and request by value, so the coroutine owns
    // both for as long as it is suspended.
    return Await([](sdk::VelnClient client,
                    pv::ListOwnedObjectsRequest request) -> runtime::Task<std::vector<types::Object>> {
      auto stream = co_await client.list_owned_objects(std::move(request));
      std::vector<types::Object> coins;
      while (auto item = co_await stream->Next()) {
        // Items that carry an error are left out, so the result holds converted objects alone.
        if (item->ok()) coins.push_back(item->value());
      }
      co_return coins;
    }(*client_, std::move(request)));
  }

  // Sends kAmount of the signer's last-listed coin to `recipient`.
  Result<types::TransactionEffects, sdk::error::Error> Transfer(const sdk::keypair::Keypair& signer,
                                                                const types::VelnAddress& recipient) {
    const std::vector<types::Object> coins = Coins(signer.address());
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand in a
    // function that returns a Result.
    EXPECT_FALSE(coins.empty());
    // The default reference avoids calling back() on an empty vector; the expectation above has
    // already marked the test as failed.
    types::ObjectRef spent = coins.empty() ? types::ObjectRef() : coins.back()->compute_object_reference();
    types::TransactionKind kind = types::kind::TransferCoin{spent, kAmount, recipient};
    return Await(client_->sign_and_execute_with_retry(std::move(kind), signer, "TransferCoin",
                                                      signer.address()));
  }

  // The coins whose version differs between two listings of the same owner.
  static std::vector<std::string> Changed(const std::vector<types::Object>& before,
                                          const std::vector<types::Object>& after) {
    std::map<std::string, std::uint64_t> versions;
    for (const auto& coin : before) versions[coin->id().to_string()] = coin->data.version().value;
    std::vector<std::string> changed;
    for (const auto& coin : after) {
      auto found = versions.find(coin->id().to_string());
      // A coin found in one listing alone is not reported, so newly received coins do not count as
      // changed.
      if (found != versions.end() && found->second != coin->data.version().value) {
        changed.push_back(found->first);
      }
    }
    return changed;
  }

  // Optional because a client comes out of the asynchronous builder, which SetUp runs after the
  // fixture is constructed.
  std::optional<sdk::VelnClient> client_;
  RecordedLog log_;
};

TEST_F(SdkClientOnLocalnet, ATransferIsSignedExecutedAndConfirmedPaidByTheLargestCoin) {
  const sdk::keypair::Keypair alice = Signer(31);
  const types::VelnAddress bob = Signer(32).address();
  Fund(alice);

  // Five equal coins: the first listed pays.
  const std::vector<types::Object> before = Coins(alice.address());
  ASSERT_EQ(before.size(), 5u);
  auto first = Transfer(alice, bob);
  ASSERT_TRUE(first.ok()) << first.error().message();
  const std::vector<types::Object> after_first = Coins(alice.address());
  // before[0] paid the gas and before[4] is the coin Transfer spent; the three between them keep
  // their versions.
  EXPECT_THAT(Changed(before, after_first),
              ::testing::UnorderedElementsAre(before[0]->id().to_string(), before[4]->id().to_string()));
  const std::vector<types::Object> received = Coins(bob);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].as_coin(), kAmount);

  // The first coin has paid for gas and is smaller now: the largest is the second.
  auto second = Transfer(alice, bob);
  ASSERT_TRUE(second.ok()) << second.error().message();
  // Coin 0 is short of the fees and coin 4 of the amount sent, so coins 1, 2 and 3 are the
  // largest, and the first listed of them pays.
  EXPECT_THAT(Changed(after_first, Coins(alice.address())),
              ::testing::UnorderedElementsAre(before[1]->id().to_string(), before[4]->id().to_string()));
  EXPECT_THAT(log_.SdkWarnings(), ::testing::IsEmpty());
}

TEST_F(SdkClientOnLocalnet, ALockedGasCoinIsExcludedAndTheNextLargestPays) {
  const sdk::keypair::Keypair alice = Signer(41);
  Fund(alice);
  const std::vector<types::Object> before = Coins(alice.address());
  // With equal coins the first listed would pay, so this is the one to lock.
  const std::string locked = before[0]->id().to_string();
  // The pieces join to {"lock_conflicts": {"0x...": 1}}, with the coin's id as the key.
  SetFaults(R"({"lock_conflicts": {")" + locked + R"(": 1}})");
  auto effects = Transfer(alice, Signer(42).address());
  ASSERT_TRUE(effects.ok()) << effects.error().message();
  EXPECT_THAT(log_.SdkWarnings(),
              ElementsAre("Gas coin " + locked +
                          " is locked, excluding and retrying TransferCoin (attempt 1/3)"));
  // before[0] is absent from the changes: the locked coin kept its version, and the retry paid
  // with the next one.
  EXPECT_THAT(Changed(before, Coins(alice.address())),
              ::testing::UnorderedElementsAre(before[1]->id().to_string(), before[4]->id().to_string()));
}

TEST_F(SdkClientOnLocalnet, ConflictsOnEveryAttemptReturnTheFourth) {
  const sdk::keypair::Keypair alice = Signer(43);
  Fund(alice);
  std::string conflicts;
  for (const auto& coin : Coins(alice.address())) {
    // Joins the entries with commas, as in "0xa...": 1, "0xb...": 1, to fill the braces of the
    // JSON object below.
    conflicts += (conflicts.empty() ? "\"" : ", \"") + coin->id().to_string() + "\": 1";
  }
  SetFaults(R"({"lock_conflicts": {)" + conflicts + "}}");
  auto effects = Transfer(alice, Signer(44).address());
  ASSERT_FALSE(effects.ok());
  EXPECT_THAT(effects.error().message(), StartsWith("gRPC error: status: Internal, message: \"RPC error: "
                                                    "status: FailedPrecondition"));
  EXPECT_THAT(effects.error().message(), HasSubstr("already locked"));
  // Three warnings for four attempts: the first three conflicts each lead to a retry, and the
  // fourth is returned as the error. With five coins the attempts run out before the coins do.
  EXPECT_THAT(log_.SdkWarnings(), ElementsAre(HasSubstr("(attempt 1/3)"), HasSubstr("(attempt 2/3)"),
                                              HasSubstr("(attempt 3/3)")));
}

TEST_F(SdkClientOnLocalnet, ASenderWithoutCoinsGetsTheNoGasCoinText) {
  const sdk::keypair::Keypair poor = Signer(45);
  // This kind names no coin, so gas is the one thing the sender lacks.
  types::TransactionKind kind = types::kind::SetCommissionRate{5};
  auto effects = Await(client_->sign_and_execute_with_retry(std::move(kind), poor, "SetCommissionRate",
                                                            poor.address()));
  ASSERT_FALSE(effects.ok());
  // Zero excluded coins shows that the very first choice failed, before any conflict.
  EXPECT_EQ(effects.error().message(), "Data error: No available gas coin for address " +
                                           poor.address().to_hex() + " (excluded 0 locked coins)");
}

TEST_F(SdkClientOnLocalnet, AnExecutedTransactionWithoutItsCheckpointIsReportedWithItsDigest) {
  struct Case {
    const char* faults;
    std::string text;
  };
  // In the second text the inner status is quoted inside the outer message, so its own quotes
  // appear with a backslash.
  const std::vector<Case> cases = {
      {R"({"missing_checkpoints": true})",
       "gRPC error: status: Internal, message: \"Transaction executed but checkpoint wait timed "
       "out\", details: b\"\", metadata: {}"},
      {R"({"close_checkpoint_streams": true})",
       "gRPC error: status: Internal, message: \"Transaction executed but checkpoint stream had "
       "an error: status: Aborted, message: \\\"checkpoint stream ended unexpectedly\\\", "
       "details: b\\\"\\\", metadata: {}\", details: b\"\", metadata: {}"},
  };
  // Shortens the wait to 300 ms, since the first case ends by running it out.
  Connect(std::chrono::milliseconds(300));
  const sdk::keypair::Keypair alice = Signer(46);
  Fund(alice);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    // Takes over as the log sink for this case, so the warnings of the previous case are not in
    // it. Its destructor clears the sink, so log_ receives nothing more afterwards.
    RecordedLog log;
    // Clears the previous case's fault before the next is set; otherwise the missing checkpoints
    // would carry over into the second case. Alice's coins have to outlast the reset, as she is
    // funded once, before the loop.
    SetFaults(std::string(R"({"reset": true})"));
    SetFaults(c.faults);
    auto effects = Transfer(alice, Signer(47).address());
    ASSERT_FALSE(effects.ok());
    EXPECT_EQ(effects.error().message(), c.text);
    EXPECT_THAT(log.SdkWarnings(),
                ElementsAre(ContainsRegex("transaction [1-9A-HJ-NP-Za-km-z]{43,44} was executed")));
  }
}

TEST_F(SdkClientOnLocalnet, TheBuilderFailsOnAClosedSideServicePort) {
  const test_support::RefusingPort refusing;
  const std::string closed = refusing.http_url();
  // Builds with both services reachable first, so the failures below come down to the closed port.
  auto built = Await(sdk::VelnClientBuilder()
                         .scoring_url(network_->Url("scoring"))
                         .admin_url(network_->Url("admin"))
                         .build(network_->Url("node")));
  ASSERT_TRUE(built.ok()) << built.error().message();
  EXPECT_NE(built.value().scoring(), nullptr);
  EXPECT_NE(built.value().admin(), nullptr);

  // Scoring is reachable here, so the failure comes from the admin address; the message itself
  // does not say which service it was.
  auto admin_closed = Await(
      sdk::VelnClientBuilder().scoring_url(network_->Url("scoring")).admin_url(closed).build(
          network_->Url("node")));
  ASSERT_FALSE(admin_closed.ok());
  EXPECT_EQ(admin_closed.error().message(), "Error initializing RPC client: transport error");

  auto scoring_closed =
      Await(sdk::VelnClientBuilder().scoring_url(closed).build(network_->Url("node")));
  ASSERT_FALSE(scoring_closed.ok());
  EXPECT_EQ(scoring_closed.error().message(), "Error initializing RPC client: transport error");
}

}  // namespace
}  // namespace veln::tests
