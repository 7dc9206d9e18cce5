// The SDK client's scoring and admin operations. An empty slot fails without any connection; a
// failed call is shown in the side services' own status text form. Nothing is retried.
#include <utility>

#include "rpc/transport/status_text.h"
#include "runtime/lock_guard.h"
#include "sdk/client/veln_client.h"

namespace veln::sdk {
namespace {

constexpr char kNoScoringUrl[] = "No scoring_url was provided when creating VelnClient";
constexpr char kNoAdminUrl[] = "No admin_url was provided when creating VelnClient";

error::Error NotConfigured(const char* which) {
  return error::Error::ServiceNotConfigured{which};
}

// The side services' text form is applied here, so the three operations below report a failed call
// identically.
error::Error GrpcError(const CallStatus& status) {
  return error::Error::Grpc{rpc::transport::ServiceStatusText(status)};
}

}  // namespace

runtime::Task<Result<scoring::ScoreResponse, error::Error>> VelnClient::score(
    scoring::ScoreRequest request) const {
  // The local copy shares ownership of the mutex and the client, keeping both alive across the
  // suspensions below. It is declared before the guard, so the guard is destroyed first and
  // unlocks a mutex that still exists.
  side_services::ClientSlot<scoring::ScoringClient> slot = scoring_;
  if (!slot) co_return Err(NotConfigured(kNoScoringUrl));
  runtime::LockGuard guard = co_await slot->mutex.Lock();
  // The guard stays in this frame until the coroutine ends, so calls through one slot run one at a
  // time, and a slow call delays those waiting behind it.
  auto response = co_await slot->client.score(std::move(request));
  if (!response.ok()) co_return Err(GrpcError(response.error()));
  co_return std::move(response).value();
}

runtime::Task<Result<bool, error::Error>> VelnClient::scoring_health() const {
  side_services::ClientSlot<scoring::ScoringClient> slot = scoring_;
  if (!slot) co_return Err(NotConfigured(kNoScoringUrl));
  runtime::LockGuard guard = co_await slot->mutex.Lock();
  auto response = co_await slot->client.health(scoring::HealthRequest{});
  if (!response.ok()) co_return Err(GrpcError(response.error()));
  // A service that answers with false yields a successful result holding false. An error means
  // that the slot was empty or the call failed.
  co_return response.value().healthy;
}

runtime::Task<Result<std::uint64_t, error::Error>> VelnClient::advance_epoch() const {
  side_services::ClientSlot<admin::AdminClient> slot = admin_;
  if (!slot) co_return Err(NotConfigured(kNoAdminUrl));
  runtime::LockGuard guard = co_await slot->mutex.Lock();
  auto response = co_await slot->client.advance_epoch(admin::AdvanceEpochRequest{});
  if (!response.ok()) co_return Err(GrpcError(response.error()));
  // This value comes from the service's reply; the client keeps no epoch of its own.
  co_return response.value().epoch;
}

}  // namespace veln::sdk
