// Conversions of the node's validator messages into the domain records of the system state: the
// validator set, each validator with its keys and network addresses, and the staking pools (also
// used by models) with their exchange rates. Errors are texts (system_state_values.h).
#pragma once

#include "rpc/proto/veln/system_state.h"
#include "rpc/utils/into_domain/system_state_values.h"
#include "types/system_state/staking_pool.h"
#include "types/system_state/validator.h"

namespace veln::rpc::utils {

// The validators and pending validators in order, the pending removals, then the three maps
// (pool ID to address, pool ID to validator, address to u64), and "Missing total_stake" last.
StateResult<types::ValidatorSet> try_from(const proto::veln::ValidatorSet& message);

// The 22 fields in the order of the metadata, then the staking pool and the four amounts. A
// required field that is absent fails "Missing {field}", a key or network address that does not
// parse "Invalid {field}: {parser text}" ("Invalid VelnAddress" for the address). An absent
// announced value stays absent, except the proxy address, which becomes the empty address.
StateResult<types::Validator> try_from(const proto::veln::Validator& message);

// "Missing id" / "Invalid ObjectID", the exchange rates by epoch, the six required amounts;
// activation and deactivation epochs are carried over as they are.
StateResult<types::StakingPool> try_from(const proto::veln::StakingPool& message);

// "Missing veln_amount", then "Missing pool_token_amount".
StateResult<types::PoolTokenExchangeRate> try_from(
    const proto::veln::PoolTokenExchangeRate& message);

}  // namespace veln::rpc::utils
