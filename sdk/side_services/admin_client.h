// AdminClient: the client of the admin service of a local network, one channel to it. A call
// needs the client to itself (holders keep it behind a mutex, sdk/side_services/guarded_client.h);
// after a failed call it stays usable. Failures are gRPC statuses; callers show them with
// rpc::transport::ServiceStatusText.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/transport/transport.h"
#include "rpc/transport/transport_error.h"
#include "sdk/side_services/admin_records.h"

namespace veln::sdk::admin {

class AdminClient {
 public:
  explicit AdminClient(std::shared_ptr<rpc::transport::Transport> channel)
      : channel_(std::move(channel)) {}

  // Opens the channel to `url` and waits until it is connected.
  static boost::asio::awaitable<Result<AdminClient, rpc::transport::TransportError>> connect(
      std::string url);

  // "/admin.Admin/AdvanceEpoch"
  boost::asio::awaitable<Result<AdvanceEpochResponse, rpc::transport::CallStatus>> advance_epoch(
      AdvanceEpochRequest request);

 private:
  std::shared_ptr<rpc::transport::Transport> channel_;
};

}  // namespace veln::sdk::admin
