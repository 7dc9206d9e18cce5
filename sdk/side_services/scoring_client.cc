/*
 * Connects through the shared ConnectClient helper; both calls are unary RPCs over the same
 * channel and differ only in the method constant and its record types.
 */
#include "sdk/side_services/scoring_client.h"

#include "sdk/side_services/channel.h"
#include "sdk/side_services/methods.h"

namespace veln::sdk::scoring {

boost::asio::awaitable<Result<ScoringClient, rpc::transport::TransportError>> ScoringClient::connect(
    std::string url) {
  co_return co_await side_services::ConnectClient<ScoringClient>(std::move(url));
}

boost::asio::awaitable<Result<ScoreResponse, rpc::transport::CallStatus>> ScoringClient::score(
    ScoreRequest request) {
  // The local reference keeps the transport alive while the call is suspended, even if the client
  // goes away.
  std::shared_ptr<rpc::transport::Transport> channel = channel_;
  co_return co_await rpc::call::UnaryMessage(*channel, side_services::kScore, std::move(request));
}

boost::asio::awaitable<Result<HealthResponse, rpc::transport::CallStatus>> ScoringClient::health(
    HealthRequest request) {
  // Held for the length of the call, as in score.
  std::shared_ptr<rpc::transport::Transport> channel = channel_;
  co_return co_await rpc::call::UnaryMessage(*channel, side_services::kHealth, std::move(request));
}

}  // namespace veln::sdk::scoring
