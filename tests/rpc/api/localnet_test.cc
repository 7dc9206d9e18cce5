// The node client against the local test network: construction, every getter's answer and
// failure, the listing with page sizes and type filters, and faults switched on in the network.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rpc/api/client.h"
#include "rpc/api/error.h"
#include "tests/support/localnet_suite.h"
#include "tests/support/run.h"

namespace veln::tests {
namespace {

using ::testing::HasSubstr;
using rpc::api::Code;
using rpc::transport::CallStatus;
namespace pv = rpc::proto::veln;

// Addresses must not clash between tests: the first test expects exactly five coins, so no other
// test may fund seed '1' while they share a network. Seeds '3' and '9' serve as owners without
// being funded.
class LocalnetTest : public LocalnetNodeSuite {
 protected:
  // Five fresh coins from the faucet for an address made from `seed`; the address text.
  static std::string FundedAddress(char seed) {
    // The seed must be a hex digit, since it is repeated 64 times to make the 32 bytes of the
    // address: '1' gives 0x followed by 64 ones.
    const std::string address = "0x" + std::string(64, seed);
    RequestGas(address);
    return address;
  }

  // Keeps the whole results, statuses included, so that tests can compare objects and read codes.
  // The stream goes in as a parameter and outlives the coroutine, as Await returns before objects
  // is destroyed.
  std::vector<Result<veln::types::Object, CallStatus>> List(pv::ListOwnedObjectsRequest request) {
    auto objects = client_->list_owned_objects(std::move(request));
    return Await([](rpc::api::client::OwnedObjects& stream)
                     -> boost::asio::awaitable<std::vector<Result<veln::types::Object, CallStatus>>> {
      std::vector<Result<veln::types::Object, CallStatus>> items;
      for (;;) {
        auto item = co_await stream.Next();
        if (!item) break;
        items.push_back(std::move(*item));
      }
      co_return items;
    }(*objects));
  }

  static pv::ListOwnedObjectsRequest OwnedBy(const std::string& owner,
                                             std::optional<std::uint32_t> page_size,
                                             std::optional<std::string> object_type) {
    pv::ListOwnedObjectsRequest request;
    request.owner = owner;
    request.page_size = page_size;
    request.object_type = std::move(object_type);
    return request;
  }
};

// Five coins at a page size of 1 or 2 need several pages, while 50 leaves room for them in one;
// unset and 0 must list them too. The count has to be five each time, so a coin lost or repeated
// at a page boundary shows up.
TEST_F(LocalnetTest, ListsEveryCoinOfTheOwnerWhateverThePageSize) {
  const std::string owner = FundedAddress('1');
  for (std::optional<std::uint32_t> page_size :
       {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(0),
        std::optional<std::uint32_t>(1),
        std::optional<std::uint32_t>(2), std::optional<std::uint32_t>(50)}) {
    SCOPED_TRACE(page_size.value_or(0));
    auto coins = List(OwnedBy(owner, page_size, "Coin"));
    ASSERT_EQ(coins.size(), 5u);
    for (const auto& coin : coins) {
      ASSERT_TRUE(coin.ok()) << coin.error().message;
      EXPECT_TRUE(coin->as_coin().has_value());
    }
  }
  EXPECT_TRUE(List(OwnedBy(owner, 2, "StakedVeln")).empty());
  EXPECT_TRUE(List(OwnedBy("0x" + std::string(64, '9'), 2, std::nullopt)).empty());
}

TEST_F(LocalnetTest, GetsAListedObjectLatestAndAtItsVersion) {
  const std::string owner = FundedAddress('2');
  auto coins = List(OwnedBy(owner, 1, "Coin"));
  ASSERT_FALSE(coins.empty());
  ASSERT_TRUE(coins[0].ok());
  // Refers into coins, which must not change while listed is in use. Whole objects are compared
  // below, so the listing and the getter must convert the same fields, and nothing in this test
  // spends the coin in between.
  const veln::types::Object& listed = *coins[0];
  auto latest = Await(client_->get_object_internal(listed->id(), std::nullopt));
  ASSERT_TRUE(latest.ok()) << latest.error().message;
  EXPECT_EQ(*latest, listed);
  auto at_version = Await(client_->get_object_internal(listed->id(), listed->data.version().value));
  ASSERT_TRUE(at_version.ok()) << at_version.error().message;
  EXPECT_EQ(*at_version, listed);
  // A version the coin has not reached must be refused, not answered with the latest one.
  auto later = Await(client_->get_object_internal(listed->id(), listed->data.version().value + 100));
  ASSERT_FALSE(later.ok());
  EXPECT_EQ(later.error().code, Code::kNotFound);
}

TEST_F(LocalnetTest, AnUnknownObjectIsTheNodesNotFound) {
  veln::types::Bytes32 bytes{};
  bytes.fill(0x77);
  auto object = Await(client_->get_object_internal(
      veln::types::ObjectID(veln::types::VelnAddress(bytes)), std::nullopt));
  ASSERT_FALSE(object.ok());
  EXPECT_EQ(object.error().code, Code::kNotFound);
  // The text holds the start of the requested ID, so it is the node's own message and not the
  // client's "no object returned".
  EXPECT_THAT(object.error().message, HasSubstr("0x7777"));
}

TEST_F(LocalnetTest, GetsCheckpointsLatestAndByNumber) {
  auto genesis = Await(client_->get_checkpoint_internal(0));
  ASSERT_TRUE(genesis.ok()) << genesis.error().message;
  EXPECT_EQ(genesis->data.sequence_number, 0u);
  auto latest = Await(client_->get_checkpoint_internal(std::nullopt));
  ASSERT_TRUE(latest.ok()) << latest.error().message;
  EXPECT_GE(latest->data.sequence_number, genesis->data.sequence_number);
  // Counts on the test network staying below a million checkpoints.
  auto beyond = Await(client_->get_checkpoint_internal(1'000'000));
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().code, Code::kNotFound);
}

TEST_F(LocalnetTest, GetsTheEpochWithTheFieldsItAskedFor) {
  auto epoch = Await(client_->get_epoch(std::nullopt));
  ASSERT_TRUE(epoch.ok()) << epoch.error().message;
  ASSERT_TRUE(epoch->epoch);
  EXPECT_TRUE(epoch->epoch->epoch.has_value());
  EXPECT_TRUE(epoch->epoch->first_checkpoint.has_value());
  EXPECT_TRUE(epoch->epoch->start.has_value());
  ASSERT_TRUE(epoch->epoch->protocol_config);
  EXPECT_TRUE(epoch->epoch->protocol_config->protocol_version.has_value());
  // system_state is not in the mask that get_epoch sends, so a node that honours masks leaves it
  // out.
  EXPECT_FALSE(epoch->epoch->system_state.has_value());
  auto numbered = Await(client_->get_epoch(*epoch->epoch->epoch));
  ASSERT_TRUE(numbered.ok());
  EXPECT_EQ(numbered->epoch->epoch, epoch->epoch->epoch);
}

// A malformed reply reaches the caller as kInternal, a node error with the node's own code and
// text. Creating a listing cannot report a failure, so its error arrives as the first and last
// item of the stream.
TEST_F(LocalnetTest, NodeFaultsComeBackAsStatuses) {
  SetFaults(R"({"malformed": ["GetCheckpoint"],
               "errors": {"GetEpoch": {"code": "UNAVAILABLE", "message": "epoch store offline"},
                          "ListOwnedObjects": {"code": "INTERNAL", "message": "index broken"}}})");
  auto checkpoint = Await(client_->get_checkpoint_internal(std::nullopt));
  ASSERT_FALSE(checkpoint.ok());
  EXPECT_EQ(checkpoint.error().code, Code::kInternal);
  auto epoch = Await(client_->get_epoch(std::nullopt));
  ASSERT_FALSE(epoch.ok());
  EXPECT_EQ(epoch.error().code, Code::kUnavailable);
  EXPECT_EQ(epoch.error().message, "epoch store offline");
  auto listing = List(OwnedBy("0x" + std::string(64, '3'), 1, "Coin"));
  ASSERT_EQ(listing.size(), 1u);
  ASSERT_FALSE(listing[0].ok());
  EXPECT_EQ(listing[0].error().message, "index broken");
}

TEST_F(LocalnetTest, AStatusCarriesTheNodesErrorDetails) {
  SetFaults(R"({"errors": {"GetObject": {"code": "FAILED_PRECONDITION", "message": "busy",
               "details": [{"type": "ErrorInfo", "reason": "LOCKED", "domain": "veln"},
                           {"type": "RetryInfo", "retry_delay_ms": 1500}]}}})");
  auto object = Await(client_->get_object_internal(veln::types::ObjectID(), std::nullopt));
  ASSERT_FALSE(object.ok());
  rpc::api::RpcError error = rpc::api::RpcError::from(object.error());
  // to_string() puts a description of the code before the node's message "busy". Details are
  // sorted by type: the two that were sent fill their fields, and a type that was not sent stays
  // empty.
  EXPECT_EQ(error.to_string(),
            "The system is not in a state required for the operation's execution: busy");
  ASSERT_TRUE(error.details);
  ASSERT_TRUE(error.details->error_info);
  EXPECT_EQ(error.details->error_info->reason, "LOCKED");
  EXPECT_TRUE(error.details->retry_info.has_value());
  EXPECT_FALSE(error.details->bad_request.has_value());
}

TEST_F(LocalnetTest, AUrlWithoutASchemeIsAPlainTextChannelToItsAuthority) {
  const std::string port = std::to_string(network_->Port("node"));
  // By generic URL syntax "localhost:9000" could also be read as a URL with the scheme localhost,
  // so the host name is tried beside the IP address. The call has to succeed, not just the
  // construction.
  for (const std::string& authority : {"127.0.0.1:" + port, "localhost:" + port}) {
    auto client = rpc::api::client::Client::New(authority);
    ASSERT_TRUE(client.ok()) << authority << ": " << client.error().message;
    auto epoch = Await(client->get_epoch(std::nullopt));
    EXPECT_TRUE(epoch.ok()) << authority << ": " << epoch.error().message;
  }
}

// Uses no fixture, because no network has to run: the test counts on loopback port 1 having no
// listener. New() succeeds, and the first call fails with the fixed prefix followed by the
// transport's text.
TEST(LocalnetUnreachable, ANodeThatIsNotThereFailsTheFirstCallOnly) {
  auto client = rpc::api::client::Client::New("http://127.0.0.1:1");
  ASSERT_TRUE(client.ok());
  auto epoch = Await(client->get_epoch(std::nullopt));
  ASSERT_FALSE(epoch.ok());
  EXPECT_EQ(epoch.error().code, Code::kUnknown);
  EXPECT_EQ(epoch.error().message, "Service was not ready: transport error");
}

}  // namespace
}  // namespace veln::tests
