// The three side-service clients and the SDK's scoring and admin operations against the local
// test network's faucet, scoring and admin services, with its fault switches for failed calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <boost/asio/io_context.hpp>

#include "rpc/transport/status_text.h"
#include "sdk/side_services/admin_client.h"
#include "sdk/side_services/faucet_client.h"
#include "sdk/side_services/scoring_client.h"
#include "tests/sdk/side_services/operations_through_client.h"
#include "tests/support/localnet_suite.h"
#include "tests/support/refusing_port.h"
#include "tests/support/run.h"

namespace veln::sdk::side_services {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using admin::AdminClient;
using faucet::FaucetClient;
using faucet::GasRequest;
using rpc::transport::StatusCode;
using rpc::transport::TransportError;
using scoring::ScoreRequest;
using scoring::ScoringClient;
using tests::RunToEnd;

const std::string kRecipient = "0x" + std::string(62, '0') + "2a";

ScoreRequest TwoModels() {
  return ScoreRequest{.data_url = "http://127.0.0.1:1/data",
                      .data_checksum = "sum",
                      .data_size = 10,
                      .model_manifests = {{.url = "a", .checksum = "ca", .size = 1},
                                          {.url = "b", .checksum = "cb", .size = 2, .decryption_key = "k"}},
                      .target_embedding = {1.0f, 2.0f, 3.0f},
                      .seed = 9};
}

class SideServicesOnLocalNet : public tests::LocalnetSuite {
 protected:
  template <class Client>
  Client Connect(const char* service) {
    auto client = RunToEnd(io_, Client::connect(network_->Url(service)));
    EXPECT_TRUE(client.ok()) << client.error().detail;
    return std::move(client).value();
  }

  boost::asio::io_context io_;
};


TEST_F(SideServicesOnLocalNet, TheFaucetSendsCoinsToTheAddressText) {
  FaucetClient faucet = Connect<FaucetClient>("faucet");
  auto reply = RunToEnd(io_, faucet.request_gas(GasRequest{.recipient = kRecipient}));
  ASSERT_TRUE(reply.ok()) << rpc::transport::StatusText(reply.error());
  EXPECT_EQ(reply.value().message.status, "Success");
  ASSERT_FALSE(reply.value().message.coins_sent.empty());
  for (const faucet::GasCoinInfo& coin : reply.value().message.coins_sent) {
    EXPECT_GT(coin.amount, 0u);
    EXPECT_THAT(coin.id, StartsWith("0x"));
    EXPECT_EQ(coin.transfer_tx_digest, reply.value().message.coins_sent[0].transfer_tx_digest);
  }
}

TEST_F(SideServicesOnLocalNet, TheFaucetsRefusalReadsInTheNodeForm) {
  FaucetClient faucet = Connect<FaucetClient>("faucet");
  auto reply = RunToEnd(io_, faucet.request_gas(GasRequest{.recipient = "not an address"}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().code, StatusCode::kInvalidArgument);
  EXPECT_THAT(rpc::transport::StatusText(reply.error()),
              StartsWith("status: InvalidArgument, message: \"invalid recipient address"));
  // The client stays usable.
  auto again = RunToEnd(io_, faucet.request_gas(GasRequest{.recipient = kRecipient}));
  EXPECT_TRUE(again.ok());
}

TEST_F(SideServicesOnLocalNet, ScoringAnswersWithOneDistancePerModel) {
  auto scoring = MakeSlot(Connect<ScoringClient>("scoring"));
  auto score = RunToEnd(io_, Score(scoring, TwoModels()));
  ASSERT_TRUE(score.ok()) << score.error().message();
  EXPECT_EQ(score.value().winner, 0u);
  EXPECT_EQ(score.value().embedding.size(), 3u);
  EXPECT_EQ(score.value().distance.size(), 2u);
  EXPECT_EQ(score.value().loss_score.size(), 2u);
  auto healthy = RunToEnd(io_, ScoringHealth(scoring));
  ASSERT_TRUE(healthy.ok()) << healthy.error().message();
  EXPECT_TRUE(healthy.value());
}

TEST_F(SideServicesOnLocalNet, ARefusedScoreReadsAsAGrpcError) {
  auto scoring = MakeSlot(Connect<ScoringClient>("scoring"));
  auto score = RunToEnd(io_, Score(scoring, ScoreRequest{}));
  ASSERT_FALSE(score.ok());
  EXPECT_EQ(score.error().message(),
            "gRPC error: code: 'Client specified an invalid argument', message: \"no models to score\"");
}

TEST_F(SideServicesOnLocalNet, EachAdvanceMovesTheEpochOn) {
  auto admin = MakeSlot(Connect<AdminClient>("admin"));
  auto first = RunToEnd(io_, AdvanceEpoch(admin));
  ASSERT_TRUE(first.ok()) << first.error().message();
  auto second = RunToEnd(io_, AdvanceEpoch(admin));
  ASSERT_TRUE(second.ok()) << second.error().message();
  EXPECT_EQ(second.value(), first.value() + 1);
}

TEST_F(SideServicesOnLocalNet, AServerStatusReachesCallersWithItsDescription) {
  SetFaults(R"({"errors": {"Score": {"code": "NOT_FOUND", "message": "x"},
                           "AdvanceEpoch": {"code": "UNAVAILABLE", "message": "down"}}})");
  auto scoring = MakeSlot(Connect<ScoringClient>("scoring"));
  auto admin = MakeSlot(Connect<AdminClient>("admin"));
  auto score = RunToEnd(io_, Score(scoring, TwoModels()));
  auto epoch = RunToEnd(io_, AdvanceEpoch(admin));
  ASSERT_FALSE(score.ok());
  ASSERT_FALSE(epoch.ok());
  EXPECT_EQ(score.error().message(),
            "gRPC error: code: 'Some requested entity was not found', message: \"x\"");
  EXPECT_EQ(epoch.error().message(),
            "gRPC error: code: 'The service is currently unavailable', message: \"down\"");
}

TEST_F(SideServicesOnLocalNet, UnreadableRepliesFailWithTheReadersText) {
  SetFaults(R"({"malformed": ["Health", "AdvanceEpoch", "RequestGas"]})");
  auto health = RunToEnd(io_, ScoringHealth(MakeSlot(Connect<ScoringClient>("scoring"))));
  auto epoch = RunToEnd(io_, AdvanceEpoch(MakeSlot(Connect<AdminClient>("admin"))));
  FaucetClient faucet = Connect<FaucetClient>("faucet");
  auto gas = RunToEnd(io_, faucet.request_gas(GasRequest{.recipient = kRecipient}));
  ASSERT_FALSE(health.ok());
  ASSERT_FALSE(epoch.ok());
  ASSERT_FALSE(gas.ok());
  EXPECT_EQ(health.error().message(), "gRPC error: code: 'Internal error', message: \"expected boolean\"");
  EXPECT_EQ(epoch.error().message(),
            "gRPC error: code: 'Internal error', message: \"unexpected end of input\"");
  EXPECT_EQ(gas.error().code, StatusCode::kInternal);
  EXPECT_EQ(gas.error().message, "unexpected end of input");
}

TEST_F(SideServicesOnLocalNet, AnHttpsUrlSpeaksTlsAndAPlainServiceRefusesIt) {
  const std::string https = "https://127.0.0.1:" + std::to_string(network_->Port("faucet"));
  auto faucet = RunToEnd(io_, FaucetClient::connect(https));
  ASSERT_FALSE(faucet.ok());
  EXPECT_EQ(faucet.error().kind, TransportError::Kind::kTransport);
  auto scoring = RunToEnd(io_, ScoringClient::connect(
                                   "https://127.0.0.1:" + std::to_string(network_->Port("scoring"))));
  ASSERT_FALSE(scoring.ok());
  EXPECT_EQ(scoring.error().kind, TransportError::Kind::kTransport);
}

TEST_F(SideServicesOnLocalNet, AUrlWithoutASchemeIsAPlainTextChannelToItsAuthority) {
  auto scoring = RunToEnd(io_, ScoringClient::connect("127.0.0.1:" + std::to_string(network_->Port("scoring"))));
  ASSERT_TRUE(scoring.ok()) << scoring.error().detail;
  auto healthy = RunToEnd(io_, ScoringHealth(MakeSlot(std::move(scoring).value())));
  EXPECT_TRUE(healthy.ok()) << healthy.error().message();
  auto faucet = RunToEnd(io_, FaucetClient::connect("localhost:" + std::to_string(network_->Port("faucet"))));
  ASSERT_TRUE(faucet.ok()) << faucet.error().detail;
  EXPECT_TRUE(RunToEnd(io_, faucet.value().request_gas(GasRequest{.recipient = kRecipient})).ok());
}

TEST(SideServiceConnect, AServiceThatCannotBeReachedFailsTheConnect) {
  boost::asio::io_context io;
  test_support::RefusingPort refusing;
  auto scoring = RunToEnd(io, ScoringClient::connect(refusing.http_url()));
  ASSERT_FALSE(scoring.ok());
  EXPECT_EQ(scoring.error().kind, TransportError::Kind::kTransport);
}

TEST(SideServiceConnect, AnUnparsableUrlFailsBeforeAnyConnection) {
  boost::asio::io_context io;
  auto admin = RunToEnd(io, AdminClient::connect("http://[not a host"));
  ASSERT_FALSE(admin.ok());
  EXPECT_EQ(admin.error().kind, TransportError::Kind::kInvalidUri);
}

}  // namespace
}  // namespace veln::sdk::side_services
