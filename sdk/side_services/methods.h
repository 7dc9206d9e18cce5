// The methods of the faucet, scoring and admin services, with BCS bodies. Each is called at "/" +
// service + "/" + method; none sends metadata of its own, and every reply is limited to 4 MiB.
#pragma once

#include "sdk/side_services/admin_records.h"
#include "sdk/side_services/bcs_codec.h"
#include "sdk/side_services/faucet_records.h"
#include "sdk/side_services/scoring_records.h"

namespace veln::sdk::side_services {

inline constexpr ServiceMethod<faucet::GasRequest, faucet::GasResponse> kRequestGas{
    "faucet.Faucet", "RequestGas"};

inline constexpr ServiceMethod<scoring::ScoreRequest, scoring::ScoreResponse> kScore{
    "scoring.Scoring", "Score"};
inline constexpr ServiceMethod<scoring::HealthRequest, scoring::HealthResponse> kHealth{
    "scoring.Scoring", "Health"};

inline constexpr ServiceMethod<admin::AdvanceEpochRequest, admin::AdvanceEpochResponse>
    kAdvanceEpoch{"admin.Admin", "AdvanceEpoch"};

}  // namespace veln::sdk::side_services
