#include "rpc/utils/into_domain/system_state.h"

#include <string>
#include <vector>

namespace veln::rpc::utils {
namespace {

StateResult<types::VelnAddress> AddressField(std::string_view text, std::string_view /*name*/) {
  return ParseVelnAddress(text);
}

StateResult<types::ObjectID> PoolId(std::string_view text) {
  return ParseObjectId(text, "Invalid ObjectID");
}

// Epochs and at-risk counts need no parsing.
StateResult<std::uint64_t> CarriedOver(std::uint64_t value) { return value; }

StateResult<std::vector<types::Validator>> ConvertValidators(
    const std::vector<proto::veln::Validator>& messages) {
  std::vector<types::Validator> validators;
  validators.reserve(messages.size());
  for (const proto::veln::Validator& message : messages) {
    VELN_TRY(types::Validator validator, try_from(message));
    validators.push_back(std::move(validator));
  }
  return validators;
}

// Fields 1 to 17 of a validator, in the order the node's fields are checked.
StateResult<types::ValidatorMetadata> ConvertMetadata(const proto::veln::Validator& m) {
  types::ValidatorMetadata md;
  VELN_TRY(md.veln_address, ParseRequired(m.veln_address, "veln_address", AddressField));
  VELN_TRY(md.protocol_pubkey,
           ParseRequired(m.protocol_pubkey, "protocol_pubkey", ParseKeyBytes<types::BlsPublicKey>));
  VELN_TRY(md.network_pubkey, ParseRequired(m.network_pubkey, "network_pubkey",
                                            ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.worker_pubkey,
           ParseRequired(m.worker_pubkey, "worker_pubkey", ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.net_address, ParseRequired(m.net_address, "net_address", ParseNetworkAddress));
  VELN_TRY(md.p2p_address, ParseRequired(m.p2p_address, "p2p_address", ParseNetworkAddress));
  VELN_TRY(md.primary_address,
           ParseRequired(m.primary_address, "primary_address", ParseNetworkAddress));
  VELN_TRY(md.next_epoch_protocol_pubkey,
           ParseOptional(m.next_epoch_protocol_pubkey, "next_epoch_protocol_pubkey",
                         ParseKeyBytes<types::BlsPublicKey>));
  VELN_TRY(md.next_epoch_network_pubkey,
           ParseOptional(m.next_epoch_network_pubkey, "next_epoch_network_pubkey",
                         ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.next_epoch_worker_pubkey,
           ParseOptional(m.next_epoch_worker_pubkey, "next_epoch_worker_pubkey",
                         ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.next_epoch_net_address,
           ParseOptional(m.next_epoch_net_address, "next_epoch_net_address", ParseNetworkAddress));
  VELN_TRY(md.next_epoch_p2p_address,
           ParseOptional(m.next_epoch_p2p_address, "next_epoch_p2p_address", ParseNetworkAddress));
  VELN_TRY(md.next_epoch_primary_address,
           ParseOptional(m.next_epoch_primary_address, "next_epoch_primary_address",
                         ParseNetworkAddress));
  VELN_TRY(auto proxy_address,
           ParseOptional(m.proxy_address, "proxy_address", ParseNetworkAddress));
  md.proxy_address = std::move(proxy_address).value_or(types::Multiaddr::empty());
  VELN_TRY(
      md.next_epoch_proxy_address,
      ParseOptional(m.next_epoch_proxy_address, "next_epoch_proxy_address", ParseNetworkAddress));
  VELN_TRY(md.proof_of_possession, ParseRequired(m.proof_of_possession, "proof_of_possession",
                                                 ParseKeyBytes<types::BlsSignature>));
  VELN_TRY(md.next_epoch_proof_of_possession,
           ParseOptional(m.next_epoch_proof_of_possession, "next_epoch_proof_of_possession",
                         ParseKeyBytes<types::BlsSignature>));
  return md;
}

}  // namespace

StateResult<types::ValidatorSet> try_from(const proto::veln::ValidatorSet& m) {
  types::ValidatorSet set;
  VELN_TRY(set.validators, ConvertValidators(m.validators));
  VELN_TRY(set.pending_validators, ConvertValidators(m.pending_validators));
  set.pending_removals.assign(m.pending_removals.begin(), m.pending_removals.end());
  VELN_TRY(set.staking_pool_mappings,
           ConvertMap(m.staking_pool_mappings, PoolId,
                      [](const std::string& address) { return ParseVelnAddress(address); }));
  VELN_TRY(set.inactive_validators,
           ConvertMap(m.inactive_validators, PoolId,
                      [](const proto::veln::Validator& validator) { return try_from(validator); }));
  VELN_TRY(set.at_risk_validators,
           ConvertMap(
               m.at_risk_validators,
               [](const std::string& address) { return ParseVelnAddress(address); }, CarriedOver));
  VELN_TRY(set.total_stake, Required(m.total_stake, "total_stake"));
  return set;
}

StateResult<types::Validator> try_from(const proto::veln::Validator& m) {
  types::Validator validator;
  VELN_TRY(validator.metadata, ConvertMetadata(m));
  VELN_TRY(validator.staking_pool, ParseRequired(m.staking_pool, "staking_pool",
                                                 [](const proto::veln::StakingPool& pool,
                                                    std::string_view) { return try_from(pool); }));
  VELN_TRY(validator.voting_power, Required(m.voting_power, "voting_power"));
  VELN_TRY(validator.commission_rate, Required(m.commission_rate, "commission_rate"));
  VELN_TRY(validator.next_epoch_stake, Required(m.next_epoch_stake, "next_epoch_stake"));
  VELN_TRY(validator.next_epoch_commission_rate,
           Required(m.next_epoch_commission_rate, "next_epoch_commission_rate"));
  return validator;
}

StateResult<types::StakingPool> try_from(const proto::veln::StakingPool& m) {
  types::StakingPool pool;
  VELN_TRY(pool.id, ParseRequired(m.id, "id", [](std::string_view text, std::string_view) {
             return PoolId(text);
           }));
  VELN_TRY(pool.exchange_rates, ConvertMap(m.exchange_rates, CarriedOver,
                                           [](const proto::veln::PoolTokenExchangeRate& rate) {
                                             return try_from(rate);
                                           }));
  VELN_TRY(pool.veln_balance, Required(m.veln_balance, "veln_balance"));
  VELN_TRY(pool.rewards_pool, Required(m.rewards_pool, "rewards_pool"));
  VELN_TRY(pool.pool_token_balance, Required(m.pool_token_balance, "pool_token_balance"));
  VELN_TRY(pool.pending_stake, Required(m.pending_stake, "pending_stake"));
  VELN_TRY(pool.pending_total_veln_withdraw,
           Required(m.pending_total_veln_withdraw, "pending_total_veln_withdraw"));
  VELN_TRY(pool.pending_pool_token_withdraw,
           Required(m.pending_pool_token_withdraw, "pending_pool_token_withdraw"));
  pool.activation_epoch = m.activation_epoch;
  pool.deactivation_epoch = m.deactivation_epoch;
  return pool;
}

StateResult<types::PoolTokenExchangeRate> try_from(const proto::veln::PoolTokenExchangeRate& m) {
  types::PoolTokenExchangeRate rate;
  VELN_TRY(rate.veln_amount, Required(m.veln_amount, "veln_amount"));
  VELN_TRY(rate.pool_token_amount, Required(m.pool_token_amount, "pool_token_amount"));
  return rate;
}

}  // namespace veln::rpc::utils
