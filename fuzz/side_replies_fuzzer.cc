// The BCS reply bodies of the faucet, scoring and admin services: no crash, and a body that reads
// is exactly the BCS of the reply it gave.
#include <algorithm>

#include "fuzz/fuzz_check.h"
#include "sdk/side_services/admin_records.h"
#include "sdk/side_services/bcs_codec.h"
#include "sdk/side_services/faucet_records.h"
#include "sdk/side_services/scoring_records.h"

namespace {

template <class Request, class Response>
void Reply(std::span<const std::uint8_t> body) {
  using Codec = veln::sdk::side_services::BcsCodec<Request, Response>;
  auto reply = Codec::Decode(body);
  if (!reply.ok() || !reply->has_value()) return;
  auto bytes = veln::types::bcs::Encode(**reply);
  veln::fuzz::Check(bytes.ok() && std::equal(bytes->begin(), bytes->end(), body.begin(),
                                             body.end()),
                    "side reply: accepted body is its BCS");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace faucet = veln::sdk::faucet;
  namespace scoring = veln::sdk::scoring;
  namespace admin = veln::sdk::admin;
  auto [choice, rest] = veln::fuzz::Select(data, size, 4);
  switch (choice) {
    case 0: Reply<faucet::GasRequest, faucet::GasResponse>(rest); break;
    case 1: Reply<scoring::ScoreRequest, scoring::ScoreResponse>(rest); break;
    case 2: Reply<scoring::HealthRequest, scoring::HealthResponse>(rest); break;
    case 3: Reply<admin::AdvanceEpochRequest, admin::AdvanceEpochResponse>(rest); break;
    default: break;
  }
  return 0;
}
