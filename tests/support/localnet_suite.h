// The fixtures of test suites whose tests share one local test network: started before the suite's
// first test, stopped after its last, its fault switches reset after each test. A test fails with
// the reason when the network did not start. Brought in with localnet_process_dep.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "rpc/api/client.h"
#include "tests/support/localnet_call.h"
#include "tests/support/localnet_process.h"

namespace veln::tests {

class LocalnetSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::optional<LocalnetProcess> started = LocalnetProcess::Start(VELN_SOURCE_ROOT, start_error_);
    if (started) network_ = std::make_unique<LocalnetProcess>(std::move(*started));
  }
  static void TearDownTestSuite() { network_.reset(); }

  // A fixture's own SetUp begins with ASSERT_TRUE(NetworkStarted()).
  void SetUp() override { ASSERT_TRUE(NetworkStarted()); }
  void TearDown() override {
    if (network_) SetFaults(R"({"reset": true})");
  }

  static ::testing::AssertionResult NetworkStarted() {
    if (network_) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the local network did not start: " << start_error_;
  }

  // Sets the network's fault switches (a JSON object) through its control service.
  static void SetFaults(const std::string& json) {
    auto done = RawCall(network_->Url("admin"), "/localnet.Control/SetFaults",
                        rpc::transport::Bytes(json.begin(), json.end()));
    ASSERT_TRUE(done.ok()) << done.error();
  }

  // Five fresh coins of equal balance from the faucet for the address text ("0x" and 64 digits).
  static void RequestGas(const std::string& address) {
    const std::string text = static_cast<char>(address.size()) + address;  // BCS: length, bytes
    auto reply = RawCall(network_->Url("faucet"), "/faucet.Faucet/RequestGas",
                         rpc::transport::Bytes(text.begin(), text.end()));
    ASSERT_TRUE(reply.ok()) << reply.error();
  }

  static inline std::unique_ptr<LocalnetProcess> network_;

 private:
  static inline std::string start_error_;
};

// The same with a node client of the network made for each test.
class LocalnetNodeSuite : public LocalnetSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NetworkStarted());
    auto made = rpc::api::client::Client::New(network_->Url("node"));
    ASSERT_TRUE(made.ok());
    client_.emplace(std::move(made).value());
  }

  std::optional<rpc::api::client::Client> client_;
};

}  // namespace veln::tests
