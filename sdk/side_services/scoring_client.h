// ScoringClient: the client of the scoring service, one channel to it. A call needs the client to
// itself (holders keep it behind a mutex, sdk/side_services/guarded_client.h); after a failed call
// it stays usable. Failures are gRPC statuses; callers show them with
// rpc::transport::ServiceStatusText.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/transport/transport.h"
#include "rpc/transport/transport_error.h"
#include "sdk/side_services/scoring_records.h"

namespace veln::sdk::scoring {

class ScoringClient {
 public:
  explicit ScoringClient(std::shared_ptr<rpc::transport::Transport> channel)
      : channel_(std::move(channel)) {}

  // Opens the channel to `url` and waits until it is connected.
  static boost::asio::awaitable<Result<ScoringClient, rpc::transport::TransportError>> connect(
      std::string url);

  // "/scoring.Scoring/Score"
  boost::asio::awaitable<Result<ScoreResponse, rpc::transport::CallStatus>> score(
      ScoreRequest request);

  // "/scoring.Scoring/Health"
  boost::asio::awaitable<Result<HealthResponse, rpc::transport::CallStatus>> health(
      HealthRequest request);

 private:
  std::shared_ptr<rpc::transport::Transport> channel_;
};

}  // namespace veln::sdk::scoring
