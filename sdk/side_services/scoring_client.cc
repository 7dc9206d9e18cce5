#include "sdk/side_services/scoring_client.h"

#include "sdk/side_services/channel.h"
#include "sdk/side_services/unary_call.h"

namespace veln::sdk::scoring {

boost::asio::awaitable<Result<ScoringClient, rpc::transport::TransportError>> ScoringClient::connect(
    std::string url) {
  co_return co_await side_services::ConnectClient<ScoringClient>(std::move(url));
}

boost::asio::awaitable<Result<ScoreResponse, rpc::transport::CallStatus>> ScoringClient::score(
    ScoreRequest request) {
  std::shared_ptr<rpc::transport::Transport> channel = channel_;
  co_return co_await side_services::BcsUnaryRecord<ScoreResponse>(
      *channel, {"scoring.Scoring", "Score"}, request);
}

boost::asio::awaitable<Result<HealthResponse, rpc::transport::CallStatus>> ScoringClient::health(
    HealthRequest request) {
  std::shared_ptr<rpc::transport::Transport> channel = channel_;
  co_return co_await side_services::BcsUnaryRecord<HealthResponse>(
      *channel, {"scoring.Scoring", "Health"}, request);
}

}  // namespace veln::sdk::scoring
