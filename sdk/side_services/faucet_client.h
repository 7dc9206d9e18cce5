// FaucetClient: the client of the faucet service, one channel to it. A call needs the client to
// itself (holders keep it behind a mutex, sdk/side_services/guarded_client.h); after a failed call
// it stays usable. Failures are gRPC statuses; callers show them with rpc::transport::StatusText.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/call/call.h"
#include "rpc/transport/transport.h"
#include "rpc/transport/transport_error.h"
#include "sdk/side_services/faucet_records.h"

namespace veln::sdk::faucet {

class FaucetClient {
 public:
  explicit FaucetClient(std::shared_ptr<rpc::transport::Transport> channel)
      : channel_(std::move(channel)) {}

  // Opens the channel to `url` and waits until it is connected.
  static boost::asio::awaitable<Result<FaucetClient, rpc::transport::TransportError>> connect(
      std::string url);

  // "/faucet.Faucet/RequestGas": the faucet's answer with the response metadata.
  boost::asio::awaitable<Result<rpc::call::Response<GasResponse>, rpc::transport::CallStatus>>
  request_gas(GasRequest request);

 private:
  std::shared_ptr<rpc::transport::Transport> channel_;
};

}  // namespace veln::sdk::faucet
