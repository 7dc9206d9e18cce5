// Reconnecting after the service was away: the local test network stops for longer than gRPC's
// first reconnect back-offs add up to, comes back, and the very next call of the node client and
// of each side-service client succeeds. Each client reaches its service through a relay that keeps
// the client's port while the network is down (connections to it are cut at once meanwhile).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

#include "rpc/api/client.h"
#include "sdk/side_services/admin_client.h"
#include "sdk/side_services/faucet_client.h"
#include "sdk/side_services/scoring_client.h"
#include "tests/support/localnet_process.h"
#include "tests/support/run.h"
#include "tests/support/tcp_relay.h"

namespace veln::tests {
namespace {

using sdk::admin::AdminClient;
using sdk::faucet::FaucetClient;
using sdk::faucet::GasRequest;
using sdk::scoring::ScoringClient;

constexpr const char* kServices[] = {"node", "faucet", "scoring", "admin"};
const std::string kRecipient = "0x" + std::string(62, '0') + "2a";

// gRPC waits about 1 s, then 1.6 s, then 2.56 s (each give or take a fifth) between failed
// attempts: after this long its next attempt is still at least half a second away.
constexpr std::chrono::milliseconds kDownTime{3500};

TEST(Reconnect, TheNextCallAfterTheNetworkIsBackSucceeds) {
  std::string start_error;
  std::optional<LocalnetProcess> network = LocalnetProcess::Start(VELN_SOURCE_ROOT, start_error);
  ASSERT_TRUE(network) << start_error;
  std::map<std::string, std::unique_ptr<TcpRelay>> relays;
  for (const char* service : kServices) {
    relays[service] = std::make_unique<TcpRelay>();
    relays[service]->SetBackend(network->Port(service));
  }

  boost::asio::io_context io;
  auto node = rpc::api::client::Client::New(relays["node"]->url());
  ASSERT_TRUE(node.ok());
  auto faucet = RunToEnd(io, FaucetClient::connect(relays["faucet"]->url()));
  auto scoring = RunToEnd(io, ScoringClient::connect(relays["scoring"]->url()));
  auto admin = RunToEnd(io, AdminClient::connect(relays["admin"]->url()));
  ASSERT_TRUE(faucet.ok() && scoring.ok() && admin.ok());

  // Whether one call of each client succeeds, in the order node, faucet, scoring, admin.
  const auto answers = [&] {
    std::map<std::string, bool> ok;
    ok["node"] = RunToEnd(io, node->get_epoch(std::nullopt)).ok();
    ok["faucet"] = RunToEnd(io, faucet.value().request_gas(GasRequest{.recipient = kRecipient})).ok();
    ok["scoring"] = RunToEnd(io, scoring.value().health({})).ok();
    ok["admin"] = RunToEnd(io, admin.value().advance_epoch({})).ok();
    return ok;
  };
  const std::map<std::string, bool> all{{"node", true}, {"faucet", true}, {"scoring", true},
                                        {"admin", true}};
  const std::map<std::string, bool> none{{"node", false}, {"faucet", false}, {"scoring", false},
                                         {"admin", false}};
  ASSERT_EQ(answers(), all);

  network.reset();
  for (auto& [service, relay] : relays) {
    relay->SetBackend(0);
    relay->DropConnections();
  }
  const auto down_since = std::chrono::steady_clock::now();
  EXPECT_EQ(answers(), none);

  std::optional<LocalnetProcess> again = LocalnetProcess::Start(VELN_SOURCE_ROOT, start_error);
  ASSERT_TRUE(again) << start_error;
  std::this_thread::sleep_until(down_since + kDownTime);
  for (auto& [service, relay] : relays) relay->SetBackend(again->Port(service));
  EXPECT_EQ(answers(), all);
}

}  // namespace
}  // namespace veln::tests
