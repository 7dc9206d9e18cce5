/*
 * Converts validator messages from the outside in: the set calls the validator conversion for each
 * list entry, which converts the metadata, then the staking pool, and the pool in turn its
 * exchange rates. VELN_TRY leaves the function at the first failure and hands its text up
 * unchanged, so the order of the statements decides which error a caller sees when several fields
 * are bad. Each record is built in a local variable and returned only when complete.
 */
#include "rpc/utils/into_domain/system_state.h"

#include <string>
#include <vector>

namespace veln::rpc::utils {
namespace {

// ParseRequired calls its parser with the value and the field name. The name is dropped here
// because the failure text for an address is fixed.
StateResult<types::VelnAddress> AddressField(std::string_view text, std::string_view /*name*/) {
  return ParseVelnAddress(text);
}

// Binds the failure text, so one function serves both as the key conversion of the pool maps and
// as the parser of a pool's own ID.
StateResult<types::ObjectID> PoolId(std::string_view text) {
  return ParseObjectId(text, "Invalid ObjectID");
}

// Epochs and at-risk counts need no parsing.
StateResult<std::uint64_t> CarriedOver(std::uint64_t value) { return value; }

// Used for the current and the pending validators alike. The first bad validator ends the whole
// list, and the text names the field but not the validator's position. An empty list gives an
// empty vector.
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
  using Message = proto::veln::Validator;
  // Filled strictly from top to bottom: if both net_address and p2p_address are absent, the result
  // is "Missing net_address". Moving a line changes which failure is reported.
  types::ValidatorMetadata md;
  VELN_TRY(md.veln_address, ParseRequired<&Message::veln_address>(m, AddressField));
  VELN_TRY(md.protocol_pubkey,
           ParseRequired<&Message::protocol_pubkey>(m, ParseKeyBytes<types::BlsPublicKey>));
  VELN_TRY(md.network_pubkey,
           ParseRequired<&Message::network_pubkey>(m, ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.worker_pubkey,
           ParseRequired<&Message::worker_pubkey>(m, ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.net_address, ParseRequired<&Message::net_address>(m, ParseNetworkAddress));
  VELN_TRY(md.p2p_address, ParseRequired<&Message::p2p_address>(m, ParseNetworkAddress));
  VELN_TRY(md.primary_address, ParseRequired<&Message::primary_address>(m, ParseNetworkAddress));
  // From here on, absent announced values are no failure, but a present one that does not parse
  // still fails the whole validator.
  VELN_TRY(md.next_epoch_protocol_pubkey, ParseOptional<&Message::next_epoch_protocol_pubkey>(
                                              m, ParseKeyBytes<types::BlsPublicKey>));
  VELN_TRY(md.next_epoch_network_pubkey, ParseOptional<&Message::next_epoch_network_pubkey>(
                                             m, ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.next_epoch_worker_pubkey, ParseOptional<&Message::next_epoch_worker_pubkey>(
                                            m, ParseKeyBytes<types::NetworkPublicKey>));
  VELN_TRY(md.next_epoch_net_address,
           ParseOptional<&Message::next_epoch_net_address>(m, ParseNetworkAddress));
  VELN_TRY(md.next_epoch_p2p_address,
           ParseOptional<&Message::next_epoch_p2p_address>(m, ParseNetworkAddress));
  VELN_TRY(md.next_epoch_primary_address,
           ParseOptional<&Message::next_epoch_primary_address>(m, ParseNetworkAddress));
  // Taken through a local optional so that absence can be replaced by the empty address. A present
  // text that does not parse still fails, and is not replaced.
  VELN_TRY(auto proxy_address, ParseOptional<&Message::proxy_address>(m, ParseNetworkAddress));
  md.proxy_address = std::move(proxy_address).value_or(types::Multiaddr::empty());
  VELN_TRY(md.next_epoch_proxy_address,
           ParseOptional<&Message::next_epoch_proxy_address>(m, ParseNetworkAddress));
  VELN_TRY(md.proof_of_possession,
           ParseRequired<&Message::proof_of_possession>(m, ParseKeyBytes<types::BlsSignature>));
  VELN_TRY(md.next_epoch_proof_of_possession,
           ParseOptional<&Message::next_epoch_proof_of_possession>(
               m, ParseKeyBytes<types::BlsSignature>));
  return md;
}

}  // namespace

StateResult<types::ValidatorSet> try_from(const proto::veln::ValidatorSet& m) {
  using Message = proto::veln::ValidatorSet;
  types::ValidatorSet set;
  VELN_TRY(set.validators, ConvertValidators(m.validators));
  VELN_TRY(set.pending_validators, ConvertValidators(m.pending_validators));
  // Copied as it stands, duplicates included; this step has no failure of its own.
  set.pending_removals.assign(m.pending_removals.begin(), m.pending_removals.end());
  // The text shows which half of an entry failed: "Invalid ObjectID" for the pool key, "Invalid
  // VelnAddress" for the address.
  VELN_TRY(set.staking_pool_mappings,
           ConvertMap(m.staking_pool_mappings, PoolId,
                      [](const std::string& address) { return ParseVelnAddress(address); }));
  // try_from is overloaded and cannot be deduced as a template argument by name, so the lambda
  // selects the validator overload. Inactive validators pass the same checks as current ones.
  VELN_TRY(set.inactive_validators,
           ConvertMap(m.inactive_validators, PoolId,
                      [](const proto::veln::Validator& validator) { return try_from(validator); }));
  // ConvertMap needs a Result from both conversions, which is why the plain count goes through
  // CarriedOver.
  VELN_TRY(set.at_risk_validators,
           ConvertMap(
               m.at_risk_validators,
               [](const std::string& address) { return ParseVelnAddress(address); }, CarriedOver));
  VELN_TRY(set.total_stake, Required<&Message::total_stake>(m));
  return set;
}

StateResult<types::Validator> try_from(const proto::veln::Validator& m) {
  using Message = proto::veln::Validator;
  types::Validator validator;
  VELN_TRY(validator.metadata, ConvertMetadata(m));
  // The lambda accepts the field name and ignores it, so a failure inside the pool reads "Missing
  // rewards_pool", say, with no mention of staking_pool.
  VELN_TRY(validator.staking_pool, ParseRequired<&Message::staking_pool>(
                                       m, [](const proto::veln::StakingPool& pool,
                                             std::string_view) { return try_from(pool); }));
  // For these four amounts presence is the only condition: a stated 0 is carried over, an absent
  // value fails.
  VELN_TRY(validator.voting_power, Required<&Message::voting_power>(m));
  VELN_TRY(validator.commission_rate, Required<&Message::commission_rate>(m));
  VELN_TRY(validator.next_epoch_stake, Required<&Message::next_epoch_stake>(m));
  VELN_TRY(validator.next_epoch_commission_rate, Required<&Message::next_epoch_commission_rate>(m));
  return validator;
}

StateResult<types::StakingPool> try_from(const proto::veln::StakingPool& m) {
  using Message = proto::veln::StakingPool;
  types::StakingPool pool;
  VELN_TRY(pool.id, ParseRequired<&Message::id>(
                        m, [](std::string_view text, std::string_view) { return PoolId(text); }));
  // An empty map converts to an empty map, so a pool without exchange rates is accepted.
  VELN_TRY(pool.exchange_rates, ConvertMap(m.exchange_rates, CarriedOver,
                                           [](const proto::veln::PoolTokenExchangeRate& rate) {
                                             return try_from(rate);
                                           }));
  VELN_TRY(pool.veln_balance, Required<&Message::veln_balance>(m));
  VELN_TRY(pool.rewards_pool, Required<&Message::rewards_pool>(m));
  VELN_TRY(pool.pool_token_balance, Required<&Message::pool_token_balance>(m));
  VELN_TRY(pool.pending_stake, Required<&Message::pending_stake>(m));
  VELN_TRY(pool.pending_total_veln_withdraw, Required<&Message::pending_total_veln_withdraw>(m));
  VELN_TRY(pool.pending_pool_token_withdraw, Required<&Message::pending_pool_token_withdraw>(m));
  // Copied without Required, so neither epoch can make the conversion fail.
  pool.activation_epoch = m.activation_epoch;
  pool.deactivation_epoch = m.deactivation_epoch;
  return pool;
}

// Keeps both amounts as sent and forms no ratio, so a zero in either passes.
StateResult<types::PoolTokenExchangeRate> try_from(const proto::veln::PoolTokenExchangeRate& m) {
  using Message = proto::veln::PoolTokenExchangeRate;
  types::PoolTokenExchangeRate rate;
  VELN_TRY(rate.veln_amount, Required<&Message::veln_amount>(m));
  VELN_TRY(rate.pool_token_amount, Required<&Message::pool_token_amount>(m));
  return rate;
}

}  // namespace veln::rpc::utils
