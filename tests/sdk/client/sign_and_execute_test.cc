// Sign-and-execute with the retry on coin lock conflicts, over a scripted node: the gas coin
// chosen, the request sent, the lock-conflict retries with their WARN lines, and the texts of every
// failure.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rpc/api/conversions.h"
#include "rpc/utils/into_messages/merge.h"
#include "tests/sdk/client/fixtures.h"

namespace veln::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Runs sign_and_execute_with_retry as a whole against the scripted node, and at the end
// parse_locked_object_id by itself. A submission lists the sender's coins, picks one for gas,
// subscribes to checkpoints, sends the signed transaction and waits for a checkpoint with its
// digest. A handler that answers kExecute without feeding a checkpoint therefore leaves the client
// waiting until its timeout. The fixture scripts a run that succeeds; a test replaces handlers,
// calls Submit, then reads the outcome from the recorded calls and the log.
constexpr char kLabel[] = "TransferCoin";

// "Transaction rejected: ObjectLockConflict: Object (0x.., ...) already locked ..." for a coin.
std::string LockConflictText(const std::string& coin_id) {
  // The ID has to sit between "Object (" and the first comma, the stretch that
  // parse_locked_object_id reads.
  return "Transaction rejected: ObjectLockConflict: Object (" + coin_id +
         ", SequenceNumber(3), o#11111111111111111111111111111111) already locked by a different "
         "transaction";
}

CallStatus Refusal(std::string message) {
  return CallStatus{.code = StatusCode::kFailedPrecondition, .message = std::move(message)};
}

// The gas coin's ID as "0x" and 64 digits (the message writes the bare digits).
std::string GasOf(const pv::ExecuteTransactionRequest& request) {
  // A request without a gas coin makes at(0) throw. An ID that does not parse becomes a word that
  // matches no coin, so the comparison in the test fails visibly.
  auto id = types::ObjectID::from_str(request.transaction->gas_payment.at(0).object_id.value_or(""));
  return id.ok() ? id.value().to_string() : "unreadable";
}

// With coins a 5, b 9, c 9 and d 3, excluding each payer in turn gives the order b, c, a, d, which
// the retry tests rely on.
class SignAndExecute : public ::testing::Test {
 protected:
  SignAndExecute() {
    // Two pages: a 5, b 9 | c 9, d 3. The largest is b, listed before the equal c.
    network_->handlers[kListOwnedObjects] = [this](const Bytes& body) -> Result<UnaryReply, CallStatus> {
      // The page depends only on whether the request carries a token, so the handler keeps no
      // state, and a retry that lists the coins again starts from the first page.
      auto request = rpc::proto::Decode<pv::ListOwnedObjectsRequest>(body).value();
      const bool second = request.page_token.has_value();
      pv::ListOwnedObjectsResponse page =
          second ? Page({Coin("c", 9, sender_), Coin("d", 3, sender_)})
                 : Page({Coin("a", 5, sender_), Coin("b", 9, sender_)}, "next");
      return UnaryReply{rpc::proto::Encode(page), {}};
    };
    ExecuteAndCheckpoint(*network_, Executed());
  }

  // Every execution is refused with `refusal(request)` while it gives a status.
  void RefuseExecutions(std::function<std::optional<CallStatus>(const pv::ExecuteTransactionRequest&)> refusal) {
    // network_ is read when the handler runs, and refusal is copied in, so it outlives this call.
    network_->handlers[kExecute] = [this, refusal](const Bytes& body) -> Result<UnaryReply, CallStatus> {
      auto request = rpc::proto::Decode<pv::ExecuteTransactionRequest>(body).value();
      if (std::optional<CallStatus> status = refusal(request)) return Err(*status);
      // Sent from inside the handler because the digest is known only from the request. The
      // subscription is already open by then and queues the item, so the client still finds it if
      // it starts reading after the reply.
      network_->SendCheckpoint({DigestSent(request)});
      return UnaryReply{rpc::proto::Encode(Executed()), {}};
    };
  }

  types::TransactionKind Transfer() const {
    // The coin being moved, e, is not in the listing, so it cannot be confused with a gas coin.
    return types::kind::TransferCoin{
        types::ObjectRef{Id("e"), types::Version{1}, types::ObjectDigest()}, 5, types::VelnAddress()};
  }

  Result<types::TransactionEffects, sdk::error::Error> Submit(std::string label = kLabel) {
    // The client is built anew for each submission, so a test may replace network_ or timeout_
    // right up to this call.
    const sdk::VelnClient client = ClientOver(network_, timeout_);
    return Await(client.sign_and_execute_with_retry(Transfer(), signer_, std::move(label), sender_));
  }

  std::vector<std::string> GasCoinsSent() const {
    std::vector<std::string> coins;
    // Refused executions are counted too, since the network records a call before its handler
    // runs. The result is therefore the gas coin of every attempt, in order.
    for (std::size_t i = 0; i < network_->CallsTo(kExecute); ++i) {
      coins.push_back(GasOf(network_->Request<pv::ExecuteTransactionRequest>(kExecute, i)));
    }
    return coins;
  }

  std::shared_ptr<ScriptedNetwork> network_ = std::make_shared<ScriptedNetwork>();
  sdk::keypair::Keypair signer_ = Signer();
  // Derived from signer_, so it has to be declared after it.
  types::VelnAddress sender_ = signer_.address();
  std::chrono::milliseconds timeout_{30'000};
  RecordedLog log_;
};

TEST_F(SignAndExecute, PaysWithTheLargestCoinTheFirstOfEqualOnesAndSendsTheSignedTransaction) {
  auto effects = Submit();
  ASSERT_TRUE(effects.ok()) << effects.error().message();
  EXPECT_EQ(GasCoinsSent(), std::vector<std::string>{IdText("b")});

  // The coin listing: the sender's 64 digits, 100 a page, coins only, the default mask.
  auto first_page = network_->Request<pv::ListOwnedObjectsRequest>(kListOwnedObjects, 0);
  EXPECT_EQ(first_page.owner, sender_.to_hex());
  EXPECT_EQ(first_page.page_size, 100u);
  EXPECT_EQ(first_page.object_type, "Coin");
  EXPECT_FALSE(first_page.page_token.has_value());
  // The token of the first page must come back byte for byte in the second request.
  EXPECT_EQ(network_->Request<pv::ListOwnedObjectsRequest>(kListOwnedObjects, 1).page_token,
            Bytes({'n', 'e', 'x', 't'}));

  // The request: the transaction message of the data, its one signature, the three paths.
  auto coin_b = rpc::api::client::object_try_from_proto(Coin("b", 9, sender_)).value();
  // The transaction is rebuilt here from the same inputs and compared with what was sent. Matching
  // the signature as well relies on signing the same data twice giving the same bytes.
  const types::TransactionData data =
      types::TransactionData::create(Transfer(), sender_, {coin_b->compute_object_reference()});
  const types::SignedTransaction signed_transaction = signer_.sign_transaction(data);
  auto request = network_->Request<pv::ExecuteTransactionRequest>(kExecute);
  EXPECT_EQ(request.transaction, rpc::utils::ToTransactionMessage(data).value());
  EXPECT_EQ(DigestSent(request), data.digest().to_base58());
  ASSERT_EQ(request.signatures.size(), 1u);
  EXPECT_EQ(request.signatures[0], rpc::utils::ToUserSignatureMessage(
                                       signed_transaction.data.transaction().tx_signatures[0]));
  ASSERT_TRUE(request.read_mask.has_value());
  EXPECT_THAT(request.read_mask->paths, ElementsAre("effects", "balance_changes", "objects"));
  EXPECT_THAT(log_.SdkWarnings(), IsEmpty());
}

TEST_F(SignAndExecute, ALockedGasCoinIsExcludedAndTheNextLargestPays) {
  RefuseExecutions([](const pv::ExecuteTransactionRequest& request) -> std::optional<CallStatus> {
    // Only coin b is refused. Once it is excluded, c with 9 comes before a with 5, and its
    // execution goes through.
    if (GasOf(request) == IdText("b")) return Refusal(LockConflictText(IdText("b")));
    return std::nullopt;
  });
  auto effects = Submit();
  ASSERT_TRUE(effects.ok()) << effects.error().message();
  EXPECT_EQ(GasCoinsSent(), (std::vector<std::string>{IdText("b"), IdText("c")}));
  EXPECT_THAT(log_.SdkWarnings(),
              ElementsAre("Gas coin " + IdText("b") +
                          " is locked, excluding and retrying TransferCoin (attempt 1/3)"));
}

TEST_F(SignAndExecute, AConflictWithoutAReadableObjectRetriesWithTheSameExclusions) {
  int refused = 0;
  RefuseExecutions([&refused](const pv::ExecuteTransactionRequest&) -> std::optional<CallStatus> {
    // The text has the marker and a comma, but what lies between is no ID. There is nothing to
    // exclude, so b pays again, and the warning is the general one that names no coin.
    if (refused++ == 0) return Refusal("ObjectLockConflict: Object (0x zz, busy");
    return std::nullopt;
  });
  auto effects = Submit();
  ASSERT_TRUE(effects.ok()) << effects.error().message();
  EXPECT_EQ(GasCoinsSent(), (std::vector<std::string>{IdText("b"), IdText("b")}));
  EXPECT_THAT(log_.SdkWarnings(),
              ElementsAre("Lock conflict on TransferCoin, retrying with fresh coins (attempt 1/3)"));
}

TEST_F(SignAndExecute, ConflictsOnEveryAttemptEndWithTheFourthError) {
  RefuseExecutions([](const pv::ExecuteTransactionRequest& request) -> std::optional<CallStatus> {
    // Each refusal names the coin that was just offered, so each retry excludes one more.
    return Refusal(LockConflictText(GasOf(request)));
  });
  auto effects = Submit();
  ASSERT_FALSE(effects.ok());
  EXPECT_EQ(GasCoinsSent(),
            (std::vector<std::string>{IdText("b"), IdText("c"), IdText("a"), IdText("d")}));
  // Four executions are one first try and three retries. The fourth conflict is returned to the
  // caller and logs no warning.
  EXPECT_THAT(log_.SdkWarnings(),
              ElementsAre(HasSubstr("(attempt 1/3)"), HasSubstr("(attempt 2/3)"),
                          HasSubstr("(attempt 3/3)")));
  // The node's status is quoted inside the message of an Internal status, hence the escaped
  // quotes. The coin named is d, from the last attempt, not b from the first.
  EXPECT_EQ(effects.error().message(),
            "gRPC error: status: Internal, message: \"RPC error: status: FailedPrecondition, "
            "message: \\\"" + LockConflictText(IdText("d")) +
                "\\\", details: b\\\"\\\", metadata: {}\", details: b\"\", metadata: {}");
}

TEST_F(SignAndExecute, FailuresThatAreNoLockConflictEndTheSubmission) {
  struct Case {
    const char* name;
    std::function<void(ScriptedNetwork&)> arrange;
    std::string text;
    // Also the expected number of subscriptions: a failure before execution must open none, and a
    // single execution opens one.
    std::size_t executions;
  };
  const std::string sender_hex = sender_.to_hex();
  const std::vector<Case> cases = {
      {"a sender without coins",
       [](ScriptedNetwork& n) { n.Answer(kListOwnedObjects, Page({})); },
       "Data error: No available gas coin for address " + sender_hex + " (excluded 0 locked coins)",
       0},
      {"a failed listing page",
       [](ScriptedNetwork& n) {
         // A failure while listing coins is reported as a data error with the bare status, not
         // wrapped as a gRPC error like a refused execution.
         n.Refuse(kListOwnedObjects, CallStatus{.code = StatusCode::kUnavailable, .message = "down"});
       },
       "Data error: status: Unavailable, message: \"down\", details: b\"\", metadata: {}", 0},
      {"a refused execution",
       [](ScriptedNetwork& n) {
         n.Refuse(kExecute, CallStatus{.code = StatusCode::kInvalidArgument, .message = "bad"});
       },
       "gRPC error: status: Internal, message: \"RPC error: status: InvalidArgument, message: "
       "\\\"bad\\\", details: b\\\"\\\", metadata: {}\", details: b\"\", metadata: {}",
       1},
      {"a response that does not convert",
       [](ScriptedNetwork& n) {
         n.handlers[kExecute] = [&n](const Bytes& body) -> Result<UnaryReply, CallStatus> {
           // The checkpoint is fed as in a good run, so the missing effects are the only thing
           // wrong with this one.
           n.SendCheckpoint({DigestSent(rpc::proto::Decode<pv::ExecuteTransactionRequest>(body).value())});
           pv::ExecuteTransactionResponse response = Executed();
           response.transaction->effects.reset();
           // The metadata of the reply must turn up in the conversion error, as the expected text
           // shows.
           return UnaryReply{rpc::proto::Encode(response), {{"x-k", "v"}}};
         };
       },
       "gRPC error: status: Unknown, message: \"error converting from protobuf: field: effects "
       "reason: FIELD_MISSING\", details: b\"\", metadata: {\"x-k\": \"v\"}",
       1},
      {"effects that report a failure",
       [](ScriptedNetwork& n) {
         // The call itself succeeds and only the effects report a failure, so the error is a
         // failed transaction and not a gRPC one.
         ExecuteAndCheckpoint(n, Executed(Effects({.success = false, .error = pv::ExecutionError{.kind = 1}})));
       },
       "Transaction failed: TransferCoin failed: Failure { error: InsufficientGas }", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh network starts the call counts at zero. The working script goes in first, so that
    // arrange has to replace only the part its case is about.
    network_ = std::make_shared<ScriptedNetwork>();
    network_->Answer(kListOwnedObjects, Page({Coin("b", 9, sender_)}));
    ExecuteAndCheckpoint(*network_, Executed());
    c.arrange(*network_);
    auto effects = Submit();
    ASSERT_FALSE(effects.ok());
    EXPECT_EQ(effects.error().message(), c.text);
    EXPECT_EQ(network_->CallsTo(kExecute), c.executions);
    EXPECT_EQ(network_->CallsTo(kSubscribe), c.executions);
  }
  EXPECT_THAT(log_.SdkWarnings(), IsEmpty());
}

TEST_F(SignAndExecute, TheLabelShowsVerbatim) {
  ExecuteAndCheckpoint(*network_, Executed(Effects({.success = false, .error = pv::ExecutionError{.kind = 1}})));
  // Quotes and braces in the label must come out unescaped and must not be taken for format
  // placeholders.
  auto effects = Submit("Pay \"Coins\" {x}");
  ASSERT_FALSE(effects.ok());
  EXPECT_EQ(effects.error().message(),
            "Transaction failed: Pay \"Coins\" {x} failed: Failure { error: InsufficientGas }");
}

TEST_F(SignAndExecute, AnExecutedButUnconfirmedTransactionIsLoggedWithItsDigestAndNotRetried) {
  struct Case {
    const char* name;
    bool close_stream;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no checkpoint in time", false,
       "gRPC error: status: Internal, message: \"Transaction executed but checkpoint wait timed "
       "out\", details: b\"\", metadata: {}"},
      {"the stream closed", true,
       "gRPC error: status: Internal, message: \"Transaction executed but checkpoint stream had "
       "an error: status: Aborted, message: \\\"checkpoint stream ended unexpectedly\\\", "
       "details: b\\\"\\\", metadata: {}\", details: b\"\", metadata: {}"},
  };
  // One case has to wait the whole timeout out, so it is cut from 30 s to 20 ms. Submit reads it
  // when it builds the client.
  timeout_ = std::chrono::milliseconds(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A log of its own for each case, so that the check below finds exactly one warning.
    RecordedLog log;
    network_ = std::make_shared<ScriptedNetwork>();
    network_->Answer(kListOwnedObjects, Page({Coin("b", 9, sender_)}));
    network_->handlers[kExecute] = [this, &c](const Bytes&) -> Result<UnaryReply, CallStatus> {
      // Ends the open subscription without a status, which the client reports as Aborted. In the
      // other case the stream stays open and silent until the timeout.
      if (c.close_stream) network_->EndStreams();
      return UnaryReply{rpc::proto::Encode(Executed()), {}};
    };
    auto effects = Submit();
    ASSERT_FALSE(effects.ok());
    EXPECT_EQ(effects.error().message(), c.text);
    // The node has already accepted the transaction, so the client must not send it a second time.
    EXPECT_EQ(network_->CallsTo(kExecute), 1u);
    // Taken from the request that was sent, so the warning is checked against the transaction
    // actually submitted.
    const std::string digest = DigestSent(network_->Request<pv::ExecuteTransactionRequest>(kExecute));
    ASSERT_FALSE(digest.empty());
    EXPECT_THAT(log.SdkWarnings(), ElementsAre(HasSubstr(digest)));
  }
}

TEST(ParseLockedObjectId, ReadsTheIdAfterTheFirstObjectMarkerUpToTheComma) {
  struct Case {
    std::string text;
    std::optional<std::string> id;
  };
  // Short IDs are padded to 64 digits, so 0x1a becomes 62 zeros and 1a, and upper-case digits come
  // out in lower case. With two markers the first one counts. A missing comma, a blank after 0x, a
  // non-hex digit, 65 digits or a lower-case marker gives no ID.
  const std::vector<Case> cases = {
      {"x Object (0x1a, SequenceNumber(2)) already locked", "0x" + std::string(62, '0') + "1a"},
      {"Object (0x" + std::string(64, 'f') + ",", "0x" + std::string(64, 'f')},
      {"Object (0x1, a) then Object (0x2, b)", "0x" + std::string(63, '0') + "1"},
      {"message: \\\"Object (0xAB, v)\\\"", "0x" + std::string(62, '0') + "ab"},
      {"no marker here, 0x12", std::nullopt},
      {"Object (0x12 without a comma", std::nullopt},
      {"Object (0x 12, blank", std::nullopt},
      {"Object (0xzz, not hex", std::nullopt},
      {"Object (0x" + std::string(65, '1') + ", too long", std::nullopt},
      {"object (0x12, lower case", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<types::ObjectID> id = sdk::VelnClient::parse_locked_object_id(c.text);
    // Asserted first, so that c.id is read below only when it holds a value.
    ASSERT_EQ(id.has_value(), c.id.has_value());
    if (id) {
      EXPECT_EQ(id->to_string(), *c.id);
    }
  }
}

}  // namespace
}  // namespace veln::tests
