// The SDK client's node queries over a scripted node (the request each sends, the texts of the
// answers they refuse), the conversions of transaction look-up and simulation, and the builder
// without side services.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/client/simulation_result.h"
#include "sdk/client/transaction_query_result.h"
#include "sdk/client/veln_client_builder.h"
#include "tests/sdk/client/fixtures.h"

namespace veln::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Checks the client's read calls in both directions: the request each one sends and what it makes
// of the answer. The fixture tests store a handler for a path, await the call, then decode the
// recorded request; the handler has to come first, since a path without one answers
// kUnimplemented. The conversion tests use no network: they start from the valid message of
// LookedUp() and add or remove fields. The last two tests run the real builder and look at the
// finished client or at the error.
pv::GetEpochResponse EpochWith(std::function<void(pv::Epoch&)> fill) {
  pv::Epoch epoch;
  epoch.epoch = 3;
  fill(epoch);
  pv::GetEpochResponse response;
  response.epoch = std::move(epoch);
  return response;
}

// The lambda may capture value by reference because EpochWith calls it before returning and does
// not keep it. The text goes in unchecked, so a test can pass one that is no number.
pv::GetEpochResponse ArchitectureAttribute(std::string value) {
  return EpochWith([&](pv::Epoch& epoch) {
    // The optional must hold a config before the next line reaches through it to the attributes.
    epoch.protocol_config = pv::ProtocolConfig{};
    epoch.protocol_config->attributes["model_architecture_version"] = value;
  });
}

class Queries : public ::testing::Test {
 protected:
  // Must stay above client_, whose initializer passes it on: members are initialized in
  // declaration order, so swapping the two would hand over a pointer that is not constructed yet.
  std::shared_ptr<ScriptedNetwork> network_ = std::make_shared<ScriptedNetwork>();
  sdk::VelnClient client_ = ClientOver(network_);
};

TEST_F(Queries, ArchitectureVersionIsAnUnsignedDecimalWithAnOptionalPlus) {
  struct Case {
    std::string value;
    std::optional<std::uint64_t> version;
  };
  // The fourth value is 2^64 - 1, the largest std::uint64_t, and the fifth is one more, so it no
  // longer fits. Leading zeros are accepted; a blank on either side, a minus, a lone plus, a hex
  // prefix or a second plus is not.
  const std::vector<Case> cases = {
      {"7", 7}, {"+7", 7}, {"007", 7}, {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt}, {"7 ", std::nullopt}, {" 7", std::nullopt},
      {"-7", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt}, {"0x7", std::nullopt},
      {"++7", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Answer overwrites the handler of the path, so one fixture serves all the cases in turn.
    network_->Answer(kGetEpoch, ArchitectureAttribute(c.value));
    auto version = Await(client_.get_architecture_version());
    if (c.version) {
      ASSERT_TRUE(version.ok()) << version.error().message;
      EXPECT_EQ(version.value(), *c.version);
    } else {
      // Text that does not parse gives the same code and message as an attribute that is absent,
      // so a caller cannot tell the two apart.
      ASSERT_FALSE(version.ok());
      EXPECT_EQ(version.error().code, StatusCode::kNotFound);
      EXPECT_EQ(version.error().message, "model_architecture_version not found in protocol config");
    }
  }
  // Without an index Request decodes the first recorded call to the path, here the one made for
  // the first case.
  auto request = network_->Request<pv::GetEpochRequest>(kGetEpoch);
  EXPECT_FALSE(request.epoch.has_value());
  EXPECT_THAT(request.read_mask->paths, ElementsAre("epoch", "protocol_config"));
}

TEST_F(Queries, MissingPartsOfTheAnswerHaveTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(ScriptedNetwork&)> answer;
    // The queries return different value types; reducing each to a status lets them share one
    // table.
    std::function<runtime::Task<Status<CallStatus>>(const sdk::VelnClient&)> query;
    StatusCode code;
    std::string text;
  };
  // This lambda and the three after it are coroutines without captures. What they need arrives as
  // a parameter, a reference to client_, which outlives the Await that runs them. They drop the
  // value and pass the error on untouched.
  auto state = [](const sdk::VelnClient& c) -> runtime::Task<Status<CallStatus>> {
    auto r = co_await c.get_latest_system_state();
    if (r.ok()) co_return Status<CallStatus>();
    co_return Err(r.error());
  };
  auto architecture = [](const sdk::VelnClient& c) -> runtime::Task<Status<CallStatus>> {
    auto r = co_await c.get_architecture_version();
    if (r.ok()) co_return Status<CallStatus>();
    co_return Err(r.error());
  };
  auto version = [](const sdk::VelnClient& c) -> runtime::Task<Status<CallStatus>> {
    auto r = co_await c.get_server_version();
    if (r.ok()) co_return Status<CallStatus>();
    co_return Err(r.error());
  };
  auto object = [](const sdk::VelnClient& c) -> runtime::Task<Status<CallStatus>> {
    auto r = co_await c.get_object(Id("1"));
    if (r.ok()) co_return Status<CallStatus>();
    co_return Err(r.error());
  };
  const std::vector<Case> cases = {
      {"no service version", [](ScriptedNetwork& n) { n.Answer(kGetServiceInfo, pv::GetServiceInfoResponse{}); },
       version, StatusCode::kNotFound, "server_version not found in service info response"},
      {"no epoch for the state", [](ScriptedNetwork& n) { n.Answer(kGetEpoch, pv::GetEpochResponse{}); },
       state, StatusCode::kNotFound, "epoch not found in get system state response"},
      {"no system state",
       [](ScriptedNetwork& n) { n.Answer(kGetEpoch, EpochWith([](pv::Epoch&) {})); }, state,
       StatusCode::kNotFound, "system_state not found in get system state response"},
      {"a state that does not convert",
       [](ScriptedNetwork& n) {
         // The state is present but empty, so it passes the presence check and fails in the
         // conversion instead: the code is kInternal, not kNotFound, and the converter's reason is
         // appended. The 3 that EpochWith sets on the outer epoch does not stand in for the
         // state's own epoch.
         n.Answer(kGetEpoch, EpochWith([](pv::Epoch& e) { e.system_state = pv::SystemState{}; }));
       },
       state, StatusCode::kInternal,
       "system_state could not be converted to domain type: Missing epoch"},
      {"no epoch for the architecture", [](ScriptedNetwork& n) { n.Answer(kGetEpoch, pv::GetEpochResponse{}); },
       architecture, StatusCode::kNotFound, "protocol config not found"},
      {"no protocol config",
       [](ScriptedNetwork& n) { n.Answer(kGetEpoch, EpochWith([](pv::Epoch&) {})); }, architecture,
       StatusCode::kNotFound, "protocol config not found"},
      {"no attribute",
       [](ScriptedNetwork& n) {
         // An empty config gets one step further than no config at all and so ends with a
         // different text.
         n.Answer(kGetEpoch, EpochWith([](pv::Epoch& e) { e.protocol_config = pv::ProtocolConfig{}; }));
       },
       architecture, StatusCode::kNotFound, "model_architecture_version not found in protocol config"},
      {"no object", [](ScriptedNetwork& n) { n.Answer(kGetObject, pv::GetObjectResponse{}); }, object,
       StatusCode::kNotFound, "no object returned"},
      {"a node status passes unchanged",
       [](ScriptedNetwork& n) {
         // The client adds nothing to an error that the node itself reports: code and message must
         // arrive as scripted.
         n.Refuse(kGetEpoch, CallStatus{.code = StatusCode::kUnavailable, .message = "down"});
       },
       state, StatusCode::kUnavailable, "down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.answer(*network_);
    auto result = Await(c.query(client_));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.text);
    // Errors the client makes itself carry no details and no metadata. The one kUnavailable row is
    // the node's own status, so it is left out of this check.
    if (c.code != StatusCode::kUnavailable) {
      EXPECT_TRUE(result.error().details.empty());
      EXPECT_TRUE(result.error().metadata.empty());
    }
  }
}

TEST_F(Queries, EachAsksForWhatItReads) {
  pv::GetServiceInfoResponse info;
  info.server = "veln-node/0.1.8";
  network_->Answer(kGetServiceInfo, info);
  auto version = Await(client_.get_server_version());
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(version.value(), "veln-node/0.1.8");
  // Equality with a default-constructed request shows that the client sets no field in it.
  EXPECT_EQ(network_->Request<pv::GetServiceInfoRequest>(kGetServiceInfo), pv::GetServiceInfoRequest{});

  // An empty answer is enough, because only the request matters here; the resulting kNotFound
  // error is dropped.
  network_->Answer(kGetEpoch, pv::GetEpochResponse{});
  (void)Await(client_.get_latest_system_state());
  auto epoch_request = network_->Request<pv::GetEpochRequest>(kGetEpoch);
  EXPECT_FALSE(epoch_request.epoch.has_value());
  // ElementsAre also fixes the order of the paths. This query reads system_state, so its mask
  // differs from the one for the architecture version, though both go to the same path.
  EXPECT_THAT(epoch_request.read_mask->paths, ElementsAre("system_state", "epoch"));

  // The 4 given to Coin must come back from as_coin(), which shows that the contents survive the
  // conversion to the domain object.
  network_->Answer(kGetObject, pv::GetObjectResponse{.object = Coin("1", 4, types::VelnAddress())});
  auto object = Await(client_.get_object(Id("1")));
  ASSERT_TRUE(object.ok()) << object.error().message;
  EXPECT_EQ(object.value().as_coin(), 4u);
  auto object_request = network_->Request<pv::GetObjectRequest>(kGetObject);
  EXPECT_EQ(object_request.object_id, IdText("1"));
  EXPECT_FALSE(object_request.version.has_value());
  EXPECT_THAT(object_request.read_mask->paths,
              ElementsAre("object_id", "version", "digest", "object_type", "owner", "contents",
                          "previous_transaction"));

  pv::ListTargetsRequest targets_request;
  targets_request.status = "open";
  targets_request.page_size = 2;
  pv::ListTargetsResponse targets;
  targets.next_page_token = Bytes{1, 2};
  // Set directly rather than through Answer, which always replies with empty metadata. The extra
  // entry here must not disturb the result.
  network_->handlers[kListTargets] = [targets](const Bytes&) -> Result<UnaryReply, CallStatus> {
    return UnaryReply{rpc::proto::Encode(targets), {{"x-k", "v"}}};
  };
  auto listed = Await(client_.list_targets(targets_request));
  ASSERT_TRUE(listed.ok());
  // The message is returned whole, with next_page_token still in it, so going on to the next page
  // is left to the caller.
  EXPECT_EQ(listed.value(), targets);
  EXPECT_EQ(network_->Request<pv::ListTargetsRequest>(kListTargets), targets_request);
}

// ---- Conversions of transaction look-up and simulation ----

std::string Missing(const std::string& field) {
  return "error converting from protobuf: field: " + field + " reason: FIELD_MISSING";
}

// Converts as it stands. Checkpoint and timestamp are left unset, so the same message also serves
// as the case without them.
pv::ExecutedTransaction LookedUp() {
  pv::ExecutedTransaction transaction;
  transaction.digest = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi";
  transaction.effects = Effects();
  transaction.balance_changes = {{.address = "0x2", .amount = "-5"}};
  return transaction;
}

TEST(TransactionQueryResult, ConvertsTheDigestEffectsChangesCheckpointAndTime) {
  pv::ExecutedTransaction transaction = LookedUp();
  transaction.checkpoint = 12;
  // 1 s and 500,000,000 ns are 1000 + 500 = 1500 ms, the value expected below.
  transaction.timestamp = rpc::proto::Timestamp{.seconds = 1, .nanos = 500'000'000};
  auto result = sdk::transaction_query_result_try_from_proto(transaction);
  ASSERT_TRUE(result.ok()) << result.error().to_string();
  EXPECT_EQ(result.value().digest.to_base58(), *transaction.digest);
  EXPECT_EQ(result.value().checkpoint, 12u);
  EXPECT_EQ(result.value().timestamp_ms, 1500u);
  ASSERT_EQ(result.value().balance_changes.size(), 1u);
  EXPECT_EQ(result.value().balance_changes[0].amount, -5);

  // Fields that are not sent stay empty optionals instead of turning into zero, which would read
  // as a real checkpoint or time.
  auto without = sdk::transaction_query_result_try_from_proto(LookedUp());
  ASSERT_TRUE(without.ok());
  EXPECT_FALSE(without.value().checkpoint.has_value());
  EXPECT_FALSE(without.value().timestamp_ms.has_value());
}

TEST(TransactionQueryResult, TheFirstMissingOrInvalidFieldIsNamed) {
  struct Case {
    const char* name;
    std::function<void(pv::ExecutedTransaction&)> change;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no digest", [](auto& t) { t.digest.reset(); t.effects.reset(); }, Missing("digest")},
      {"a digest out of the alphabet", [](auto& t) { t.digest = "0OIl"; },
       "error converting from protobuf: field: digest reason: FIELD_INVALID description: "},
      {"no effects", [](auto& t) { t.effects.reset(); }, Missing("effects")},
      {"effects without status", [](auto& t) { t.effects->status.reset(); },
       "error converting from protobuf: field: effects reason: FIELD_INVALID"},
      {"a change without amount", [](auto& t) { t.balance_changes = {{.address = "0x2"}}; },
       Missing("amount")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages its own fresh message, so no change leaks into the next one.
    pv::ExecutedTransaction transaction = LookedUp();
    c.change(transaction);
    auto result = sdk::transaction_query_result_try_from_proto(transaction);
    ASSERT_FALSE(result.ok());
    // Only the start is compared, because an invalid field may be followed by a description from
    // the underlying error.
    EXPECT_THAT(result.error().to_string(), StartsWith(c.text));
  }
}

TEST(SimulationResult, ConvertsAndTreatsMissingObjectsAsEmpty) {
  pv::SimulateTransactionResponse response;
  response.transaction = LookedUp();
  auto result = sdk::simulation_result_try_from_proto(response);
  ASSERT_TRUE(result.ok()) << result.error().to_string();
  EXPECT_TRUE(result.value().objects.empty());
  EXPECT_EQ(result.value().balance_changes.size(), 1u);

  // The same response is changed step by step from here on, so each check builds on the state the
  // one before it left behind.
  response.transaction->objects = pv::ObjectSet{.objects = {Coin("a", 1, types::VelnAddress())}};
  result = sdk::simulation_result_try_from_proto(response);
  ASSERT_TRUE(result.ok()) << result.error().to_string();
  EXPECT_EQ(result.value().objects.size(), 1u);

  response.transaction->effects.reset();
  EXPECT_EQ(sdk::simulation_result_try_from_proto(response).error().to_string(), Missing("effects"));
  // Must come after the effects are reset, since that line reaches through transaction. With the
  // whole transaction gone, the error names it rather than one of its fields.
  response.transaction.reset();
  EXPECT_EQ(sdk::simulation_result_try_from_proto(response).error().to_string(),
            Missing("transaction"));
}

// ---- The builder ----

TEST(VelnClientBuilder, WithoutSideServiceUrlsTheSlotsAreEmptyAndNothingConnects) {
  auto client = Await(sdk::VelnClientBuilder()
                          .duration(std::chrono::milliseconds(1))
                          .build("http://127.0.0.1:1"));  // nothing listens; nothing is asked
  ASSERT_TRUE(client.ok()) << client.error().message();
  EXPECT_EQ(client.value().scoring(), nullptr);
  EXPECT_EQ(client.value().admin(), nullptr);
  EXPECT_EQ(client.value().faucet(), nullptr);
  // The 1 ms passed to duration() does not reach the checkpoint wait, which keeps its constant.
  EXPECT_EQ(client.value().checkpoint_timeout(), sdk::kCheckpointTimeout);
}

TEST(VelnClientBuilder, ANodeUrlThatDoesNotParseFailsWithTheStatusText) {
  auto client = Await(sdk::VelnClientBuilder().build("not a url"));
  ASSERT_FALSE(client.ok());
  // Only the fixed start is compared; the wording inside the quotes is left open.
  EXPECT_THAT(client.error().message(),
              StartsWith("Error initializing RPC client: status: Unknown, message: \""));
  // The text alone would not prove the kind of error, so the held alternative is checked as well.
  EXPECT_NE(client.error().get_if<sdk::error::Error::RpcClientInit>(), nullptr);
}

}  // namespace
}  // namespace veln::tests
