// The typed getters against a scripted node: the requests they send, the records they return and
// every failure they report.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rpc/api/client.h"
#include "rpc/api/error.h"
#include "tests/support/scripted_node.h"

namespace veln::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using rpc::api::Code;
using rpc::transport::Metadata;
namespace pv = rpc::proto::veln;

// Compared as a whole vector, so the order of the paths counts as well as their names. The default
// mask of the listing, checked in listing_test.cc, has the same seven paths.
const std::vector<std::string> kObjectPaths = {"object_id", "version", "digest", "object_type",
                                               "owner", "contents", "previous_transaction"};

// The braces zero the 32 bytes and only the last one is set, so the text form is "0x", 62 zeros
// and "ab". A formatter that trimmed leading zeros would go unnoticed with an ID that starts with
// a nonzero digit.
veln::types::ObjectID IdWithLeadingZeros() {
  veln::types::Bytes32 bytes{};
  bytes[31] = 0xab;
  return veln::types::ObjectID(veln::types::VelnAddress(bytes));
}

// gtest builds a new fixture for each test, so scripted replies and recorded requests do not carry
// over. node has to stay declared before client, whose initialiser uses it.
class GettersTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedNode> node = std::make_shared<ScriptedNode>();
  rpc::api::client::Client client = ClientOver(node);
};

TEST_F(GettersTest, ObjectRequestNamesTheIdTheVersionAndTheSevenPaths) {
  for (std::optional<std::uint64_t> version : {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(9)}) {
    // Without this the second round would find two recorded requests, and index 0 would still be
    // the one without a version.
    node->sent.clear();
    node->Reply(pv::GetObjectResponse{});
    (void)Await(client.get_object_internal(IdWithLeadingZeros(), version));
    ASSERT_EQ(node->sent.size(), 1u);
    EXPECT_EQ(node->sent[0].path, "/veln.rpc.LedgerService/GetObject");
    EXPECT_TRUE(node->sent[0].options.metadata.empty());
    auto request = node->Sent<pv::GetObjectRequest>(0);
    EXPECT_EQ(request.object_id, "0x" + std::string(62, '0') + "ab");
    EXPECT_EQ(request.version, version);
    ASSERT_TRUE(request.read_mask);
    EXPECT_EQ(request.read_mask->paths, kObjectPaths);
  }
}

// The requested ID has 0xab in its last byte, the one in the reply has it in its first. Reading
// 0xab at index 0 therefore shows that the object takes its ID from the message and not from the
// request. With empty contents, all_contents() must be exactly the 32 bytes of that ID.
TEST_F(GettersTest, ObjectIsConvertedWithItsIdInFrontOfItsContents) {
  pv::Object message = CoinMessage(IdText("ab"), 4, IdText("cd"));
  message.contents = rpc::transport::Bytes{};
  message.digest.reset();  // requested but never read
  node->Reply(pv::GetObjectResponse{message});
  auto object = Await(client.get_object_internal(IdWithLeadingZeros(), std::nullopt));
  ASSERT_TRUE(object.ok()) << object.error().message;
  const veln::types::Bytes32 id = (*object)->id().bytes();
  EXPECT_EQ(id[0], 0xab);
  EXPECT_EQ((*object)->data.version().value, 4u);
  EXPECT_TRUE((*object)->data.contents().empty());
  EXPECT_EQ((*object)->data.all_contents(), std::vector<std::uint8_t>(id.begin(), id.end()));
}

// Each case queues one reply and makes one call, so nothing is left over for the next case on the
// same node. A conversion error keeps the metadata of the reply it came from and a node status
// keeps its own, but a reply without an object yields none although it carried some.
TEST_F(GettersTest, ObjectFailures) {
  struct Case {
    const char* name;
    std::function<void(ScriptedNode&)> script;
    Code code;
    std::string message;
    Metadata metadata;
  };
  pv::Object no_owner = CoinMessage(IdText("ab"), 4, IdText("cd"));
  no_owner.owner.reset();
  const Metadata reply_metadata = {{"x-node", "one"}};
  const CallStatus node_status{.code = Code::kUnavailable, .message = "node is down",
                               .metadata = {{"x-node", "two"}}};
  // The lambdas that capture by reference use no_owner, reply_metadata and node_status, which must
  // outlive the loop below. The byte 0xff cannot be a whole protobuf message: its high bit
  // announces another byte of the field tag, and none follows.
  std::vector<Case> cases = {
      {"no object", [](ScriptedNode& n) { n.Reply(pv::GetObjectResponse{}, {{"x-node", "one"}}); },
       Code::kNotFound, "no object returned", {}},
      {"no owner",
       [&](ScriptedNode& n) { n.Reply(pv::GetObjectResponse{no_owner}, reply_metadata); },
       Code::kUnknown,
       "error converting from protobuf: field: object reason: FIELD_INVALID description: "
       "error converting from protobuf: field: owner reason: FIELD_MISSING",
       reply_metadata},
      {"node status", [&](ScriptedNode& n) { n.Fail(node_status); }, Code::kUnavailable,
       "node is down", node_status.metadata},
      {"undecodable reply",
       [](ScriptedNode& n) { n.replies.push_back(UnaryReply{{0xff}, {}}); }, Code::kInternal,
       "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(*node);
    auto object = Await(client.get_object_internal(IdWithLeadingZeros(), std::nullopt));
    ASSERT_FALSE(object.ok());
    EXPECT_EQ(object.error().code, c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(object.error().message, c.message);
    }
    EXPECT_EQ(object.error().metadata, c.metadata);
    EXPECT_TRUE(object.error().details.empty());
  }
}

// The error sits in the channel, so one setting covers the three getters and no request is
// recorded. The code is kUnknown, as for a conversion error, and the message prefix tells the two
// apart.
TEST_F(GettersTest, AChannelThatIsNotReadyFailsEveryGetter) {
  node->connect_error = rpc::transport::TransportError{
      rpc::transport::TransportError::Kind::kTransport, "connection refused"};
  auto object = Await(client.get_object_internal(IdWithLeadingZeros(), std::nullopt));
  auto checkpoint = Await(client.get_checkpoint_internal(std::nullopt));
  auto epoch = Await(client.get_epoch(std::nullopt));
  for (const CallStatus& status : {object.error(), checkpoint.error(), epoch.error()}) {
    EXPECT_EQ(status.code, Code::kUnknown);
    EXPECT_THAT(status.message, ::testing::StartsWith("Service was not ready: "));
  }
  EXPECT_TRUE(node->sent.empty());
}

// Complete enough to convert: the case without a signature gets past the summary and fails on the
// signature. A broken summary is made from this one by taking a single field away.
pv::CheckpointSummary ValidSummary() {
  pv::CheckpointSummary summary;
  summary.epoch = 0;
  summary.sequence_number = 3;
  summary.total_network_transactions = 3;
  summary.content_digest = "11111111111111111111111111111111";
  summary.epoch_rolling_transaction_fees =
      pv::TransactionFee{.base_fee = 0, .operation_fee = 0, .value_fee = 0, .total_fee = 0};
  summary.timestamp = rpc::proto::Timestamp{.seconds = 1700000000, .nanos = 0};
  return summary;
}

TEST_F(GettersTest, CheckpointRequestAsksForSummaryAndSignatureOnly) {
  node->Reply(pv::GetCheckpointResponse{});
  node->Reply(pv::GetCheckpointResponse{});
  (void)Await(client.get_checkpoint_internal(std::nullopt));
  (void)Await(client.get_checkpoint_internal(12));
  ASSERT_EQ(node->sent.size(), 2u);
  EXPECT_EQ(node->sent[0].path, "/veln.rpc.LedgerService/GetCheckpoint");
  auto latest = node->Sent<pv::GetCheckpointRequest>(0);
  auto numbered = node->Sent<pv::GetCheckpointRequest>(1);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(latest.checkpoint_id));
  // The cast builds the whole variant from a uint64. Variants are equal only if they hold the same
  // alternative with an equal value, so 12 stored under another alternative would not pass.
  EXPECT_EQ(numbered.checkpoint_id, (decltype(numbered.checkpoint_id)(std::uint64_t{12})));
  ASSERT_TRUE(latest.read_mask);
  EXPECT_THAT(latest.read_mask->paths, ElementsAre("summary", "signature"));
}

// The summary is converted before the signature: an empty Checkpoint lacks both, and the error
// names the summary. A case aimed at the signature therefore needs a summary that converts.
TEST_F(GettersTest, CheckpointFailures) {
  struct Case {
    const char* name;
    std::optional<pv::Checkpoint> checkpoint;
    Code code;
    std::string message;
  };
  pv::Checkpoint without_signature;
  without_signature.summary = ValidSummary();
  pv::Checkpoint bad_summary;
  bad_summary.summary = ValidSummary();
  bad_summary.summary->epoch.reset();
  bad_summary.signature = pv::ValidatorAggregatedSignature{};
  pv::Checkpoint short_signature = without_signature;
  short_signature.signature = pv::ValidatorAggregatedSignature{};
  short_signature.signature->epoch = 0;
  short_signature.signature->signature = rpc::transport::Bytes(47, 0);
  const std::vector<Case> cases = {
      {"no checkpoint", std::nullopt, Code::kNotFound, "no checkpoint returned"},
      {"no summary", pv::Checkpoint{}, Code::kUnknown,
       "error converting from protobuf: field: summary reason: FIELD_MISSING"},
      {"summary without epoch", bad_summary, Code::kUnknown,
       "error converting from protobuf: field: summary reason: FIELD_INVALID description: "
       "error converting from protobuf: field: epoch reason: FIELD_MISSING"},
      {"no signature", without_signature, Code::kUnknown,
       "error converting from protobuf: field: signature reason: FIELD_MISSING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node->Reply(pv::GetCheckpointResponse{c.checkpoint}, {{"x-cp", "1"}});
    auto summary = Await(client.get_checkpoint_internal(std::nullopt));
    ASSERT_FALSE(summary.ok());
    EXPECT_EQ(summary.error().code, c.code);
    EXPECT_EQ(summary.error().message, c.message);
    // One comparison covers both directions: each reply in this loop carries x-cp, which has to be
    // dropped for kNotFound and kept for the conversion errors.
    EXPECT_EQ(summary.error().metadata.empty(), c.code == Code::kNotFound);
  }
  // The signature names its own field.
  node->Reply(pv::GetCheckpointResponse{short_signature});
  auto summary = Await(client.get_checkpoint_internal(std::nullopt));
  ASSERT_FALSE(summary.ok());
  EXPECT_THAT(summary.error().message, HasSubstr("field: signature reason: FIELD_INVALID"));
}

// get_epoch hands over the response without converting it. A response without an epoch is
// therefore a success with an empty field, where the object and checkpoint getters turn the
// missing part into kNotFound. Callers have to test the field themselves.
TEST_F(GettersTest, EpochReplyIsReturnedAsItCame) {
  node->Reply(pv::GetEpochResponse{});
  auto latest = Await(client.get_epoch(std::nullopt));
  ASSERT_TRUE(latest.ok());
  EXPECT_FALSE(latest->epoch.has_value());
  node->Fail(CallStatus{.code = Code::kNotFound, .message = "epoch 8 not found"});
  auto missing = Await(client.get_epoch(8));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "epoch 8 not found");
  EXPECT_EQ(node->sent[0].path, "/veln.rpc.LedgerService/GetEpoch");
  EXPECT_FALSE(node->Sent<pv::GetEpochRequest>(0).epoch.has_value());
  auto numbered = node->Sent<pv::GetEpochRequest>(1);
  EXPECT_EQ(numbered.epoch, 8u);
  ASSERT_TRUE(numbered.read_mask);
  EXPECT_THAT(numbered.read_mask->paths,
              ElementsAre("epoch", "first_checkpoint", "last_checkpoint", "start", "end",
                          "protocol_config.protocol_version"));
}

// Header names may repeat: x-api-key appears twice, and both values must arrive in the given
// order. with_headers() returns a client that carries them, while plain goes on without.
TEST(NodeClient, HeadersJoinEveryRequestAndAnEmptyMapAddsNothing) {
  auto node = std::make_shared<ScriptedNode>();
  rpc::api::rpc_client::Client plain("http://node", node);
  rpc::api::client::Client with_headers(
      plain.with_headers({{"x-api-key", "k1"}, {"x-api-key", "k2"}, {"x-team", "t"}}));
  node->Reply(pv::GetEpochResponse{});
  (void)Await(with_headers.get_epoch(std::nullopt));
  EXPECT_THAT(node->sent.back().options.metadata,
              ElementsAre(std::pair<std::string, std::string>("x-api-key", "k1"),
                          std::pair<std::string, std::string>("x-api-key", "k2"),
                          std::pair<std::string, std::string>("x-team", "t")));
  // Every stub of the client carries them, the streaming one too.
  boost::asio::awaitable<int> (*call_the_other_stubs)(rpc::api::client::Client&) =
      [](rpc::api::client::Client& c) -> boost::asio::awaitable<int> {
    // The lambda has no captures and takes the client as a parameter. A coroutine does not keep
    // its lambda object alive, so captured variables could dangle after the first suspension.
    auto stub = c.subscription_client();
    (void)co_await stub.subscribe_checkpoints(pv::SubscribeCheckpointsRequest{});
    auto execution = c.execution_client();
    (void)co_await execution.simulate_transaction(pv::SimulateTransactionRequest{});
    auto state = c.state_client();
    (void)co_await state.get_balance(pv::GetBalanceRequest{});
    co_return 0;
  };
  node->Reply(pv::SimulateTransactionResponse{});
  node->Reply(pv::GetBalanceResponse{});
  Await(call_the_other_stubs(with_headers));
  ASSERT_EQ(node->sent.size(), 4u);
  for (std::size_t n = 1; n < 4; ++n) {
    EXPECT_EQ(node->sent[n].options.metadata, node->sent[0].options.metadata);
  }
  // Copies share the channel: the plain client sends on the same transport, without headers.
  node->Reply(pv::GetEpochResponse{});
  (void)Await(rpc::api::client::Client(plain).get_epoch(std::nullopt));
  ASSERT_EQ(node->sent.size(), 5u);
  EXPECT_TRUE(node->sent.back().options.metadata.empty());
}

TEST(NodeClient, TheInterceptorReplacesOnlyTheNamesItHolds) {
  // Three entries go in and two come out: both values of "a" give way to the single one held, and
  // "b" passes through. The order of the result is left open.
  rpc::api::HeadersInterceptor interceptor(Metadata{{"a", "new"}});
  EXPECT_THAT(interceptor.call({{"a", "old"}, {"b", "kept"}, {"a", "old2"}}),
              ::testing::UnorderedElementsAre(std::pair<std::string, std::string>("a", "new"),
                                              std::pair<std::string, std::string>("b", "kept")));
  EXPECT_EQ(rpc::api::HeadersInterceptor().call({{"a", "x"}}), (Metadata{{"a", "x"}}));
}

TEST(NodeClient, TheDecodingLimitIsTheStubsReplyLimit) {
  auto node = std::make_shared<ScriptedNode>();
  rpc::api::rpc_client::Client plain("http://node", node);
  EXPECT_EQ(plain.decoding_limit(), std::nullopt);
  rpc::api::client::Client limited(plain.with_max_decoding_message_size(16));
  pv::GetEpochResponse big;
  big.epoch = pv::Epoch{};
  big.epoch->protocol_config = pv::ProtocolConfig{};
  // This value alone has 64 bytes, so the encoded reply exceeds the limit of 16.
  big.epoch->protocol_config->attributes["model_architecture_version"] = std::string(64, '1');
  node->Reply(big);
  auto epoch = Await(limited.get_epoch(std::nullopt));
  ASSERT_FALSE(epoch.ok());
  EXPECT_EQ(epoch.error().code, Code::kOutOfRange);
  EXPECT_EQ(node->sent.back().options.max_reply_bytes, 16u);
  node->Reply(big);
  EXPECT_TRUE(Await(rpc::api::client::Client(plain).get_epoch(std::nullopt)).ok());
  EXPECT_EQ(node->sent.back().options.max_reply_bytes, rpc::transport::kDefaultMaxReplyBytes);
}

TEST(NodeClient, WithoutALimitRepliesAbove4MiBAreOutOfRange) {
  auto node = std::make_shared<ScriptedNode>();
  rpc::api::client::Client client = ClientOver(node);
  // One byte above 4 MiB, 4194305 in total. The bytes need not form a message: kOutOfRange, and
  // not the kInternal of an undecodable reply, shows that the size is what was refused.
  node->replies.push_back(UnaryReply{Bytes(4 * 1024 * 1024 + 1, 0), {}});
  auto epoch = Await(client.get_epoch(std::nullopt));
  ASSERT_FALSE(epoch.ok());
  EXPECT_EQ(epoch.error().code, Code::kOutOfRange);
}

TEST(NodeClient, ConstructionParsesTheUrlWithoutConnecting) {
  auto bad = rpc::api::client::Client::New("not a url");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().code, Code::kUnknown);
  EXPECT_FALSE(bad.error().message.empty());
  EXPECT_NE(bad.error().message, "transport error");
  // A blackholed address: construction does not notice anything.
  auto unreachable = rpc::api::client::Client::New("http://10.255.255.1:9000");
  // New() is not awaited and reports only what parsing finds. An address where nobody answers
  // shows up at the first call, as localnet_test.cc checks.
  ASSERT_TRUE(unreachable.ok());
  EXPECT_EQ(unreachable->uri(), "http://10.255.255.1:9000");
  EXPECT_TRUE(rpc::api::client::Client::New("https://node.example:443").ok());
}

}  // namespace
}  // namespace veln::tests
