/*
 * Scoring and admin calls share one pattern here: an empty slot is refused with the text for its
 * URL, then the slot's mutex is taken and held while the client call is awaited. The guard is a
 * local of the coroutine, so it lives until the co_return, and calls on one slot run one after
 * another. A failed call's status is turned into text by GrpcError; a good reply is passed on
 * whole or cut down to one field.
 */
#include "sdk/side_services/service_operations.h"

#include <utility>

#include "rpc/transport/status_text.h"
#include "runtime/lock_guard.h"

namespace veln::sdk::side_services {
namespace {

constexpr char kNoScoringUrl[] = "No scoring_url was provided when creating VelnClient";
constexpr char kNoAdminUrl[] = "No admin_url was provided when creating VelnClient";

error::Error NotConfigured(const char* which) {
  return error::Error::ServiceNotConfigured{which};
}

error::Error GrpcError(const rpc::transport::CallStatus& status) {
  return error::Error::Grpc{rpc::transport::ServiceStatusText(status)};
}

}  // namespace

runtime::Task<Result<scoring::ScoreResponse, error::Error>> Score(
    ClientSlot<scoring::ScoringClient> slot, scoring::ScoreRequest request) {
  // This test comes first because the next line reaches through the slot for its mutex.
  if (!slot) co_return Err(NotConfigured(kNoScoringUrl));
  runtime::LockGuard guard = co_await slot->mutex.Lock();
  auto response = co_await slot->client.score(std::move(request));
  if (!response.ok()) co_return Err(GrpcError(response.error()));
  co_return std::move(response).value();
}

runtime::Task<Result<bool, error::Error>> ScoringHealth(ClientSlot<scoring::ScoringClient> slot) {
  if (!slot) co_return Err(NotConfigured(kNoScoringUrl));
  runtime::LockGuard guard = co_await slot->mutex.Lock();
  const scoring::HealthRequest request;
  auto response = co_await slot->client.health(request);
  if (!response.ok()) co_return Err(GrpcError(response.error()));
  // An unhealthy service is a successful result holding false; an error means that the call itself
  // failed.
  co_return response.value().healthy;
}

runtime::Task<Result<std::uint64_t, error::Error>> AdvanceEpoch(ClientSlot<admin::AdminClient> slot) {
  if (!slot) co_return Err(NotConfigured(kNoAdminUrl));
  runtime::LockGuard guard = co_await slot->mutex.Lock();
  const admin::AdvanceEpochRequest request;
  auto response = co_await slot->client.advance_epoch(request);
  if (!response.ok()) co_return Err(GrpcError(response.error()));
  co_return response.value().epoch;
}

}  // namespace veln::sdk::side_services
