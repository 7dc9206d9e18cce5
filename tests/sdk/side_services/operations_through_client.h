// The SDK client's scoring and admin operations called on a client that holds just the given
// slots (its node client goes nowhere and is never called), so the side-service tests can aim at
// one slot at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "rpc/api/client.h"
#include "sdk/client/veln_client.h"
#include "tests/support/fake_transport.h"

namespace veln::sdk::side_services {

inline VelnClient ClientWithSlots(ClientSlot<scoring::ScoringClient> scoring,
                                  ClientSlot<admin::AdminClient> admin) {
  rpc::api::client::Client node(
      rpc::api::rpc_client::Client("http://unused", std::make_shared<tests::FakeTransport>()));
  return VelnClient(VelnClientParts{.node = std::move(node),
                                    .faucet = nullptr,
                                    .scoring = std::move(scoring),
                                    .admin = std::move(admin)});
}

inline runtime::Task<Result<scoring::ScoreResponse, error::Error>> Score(
    ClientSlot<scoring::ScoringClient> slot, scoring::ScoreRequest request) {
  const VelnClient client = ClientWithSlots(std::move(slot), nullptr);
  co_return co_await client.score(std::move(request));
}

inline runtime::Task<Result<bool, error::Error>> ScoringHealth(
    ClientSlot<scoring::ScoringClient> slot) {
  const VelnClient client = ClientWithSlots(std::move(slot), nullptr);
  co_return co_await client.scoring_health();
}

inline runtime::Task<Result<std::uint64_t, error::Error>> AdvanceEpoch(
    ClientSlot<admin::AdminClient> slot) {
  const VelnClient client = ClientWithSlots(nullptr, std::move(slot));
  co_return co_await client.advance_epoch();
}

}  // namespace veln::sdk::side_services
