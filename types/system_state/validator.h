// The validators of the system state: each validator's published metadata (keys and network
// addresses, with the values announced for the next epoch), its staking pool and rates, and the
// validator set that holds the active, pending and inactive validators.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/base/address.h"
#include "types/committee/committee.h"
#include "types/committee/validator_keys.h"
#include "types/crypto/bls.h"
#include "types/multiaddr/multiaddr.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"
#include "types/system_state/staking_pool.h"

namespace veln::types {

// Field adapter: an announced network address is its multiaddr text, or None when none is
// announced.
struct OptionalMultiaddrForms {
  // Hands a present address to MultiaddrForms, so an announced address takes the same form as a
  // current one. Both branches write to the sink, which leaves no field without a value.
  static void WriteForm(const std::optional<Multiaddr>& address, form::ValueSink& sink) {
    if (address) {
      MultiaddrForms::WriteForm(*address, sink);
    } else {
      // An explicit None keeps an empty optional distinct from an address with some text.
      sink.None();
    }
  }
};

// Current values are plain members, while those announced for the next epoch are optionals, which
// lets each be announced or absent independently of the others.
struct ValidatorMetadata {
  static constexpr std::string_view kName = "ValidatorMetadata";
  // The template argument of Field names the adapter that writes the form. Plain Multiaddr members
  // use MultiaddrForms; optional ones need OptionalMultiaddrForms, which tests for a value before
  // it dereferences.
  static constexpr auto kFields() {
    using record::Field;
    using M = ValidatorMetadata;
    using Address = MultiaddrForms;
    using NextAddress = OptionalMultiaddrForms;
    // Follows the declaration order below, where next_epoch_proxy_address comes last and not
    // beside the other announced addresses. Keep the two lists in step when adding a member.
    return std::tuple{
        Field("veln_address", &M::veln_address),
        Field("protocol_pubkey", &M::protocol_pubkey),
        Field("network_pubkey", &M::network_pubkey),
        Field("worker_pubkey", &M::worker_pubkey),
        Field<Address>("net_address", &M::net_address),
        Field<Address>("p2p_address", &M::p2p_address),
        Field<Address>("primary_address", &M::primary_address),
        Field<Address>("proxy_address", &M::proxy_address),
        Field("proof_of_possession", &M::proof_of_possession),
        Field("next_epoch_protocol_pubkey", &M::next_epoch_protocol_pubkey),
        Field("next_epoch_network_pubkey", &M::next_epoch_network_pubkey),
        Field<NextAddress>("next_epoch_net_address", &M::next_epoch_net_address),
        Field<NextAddress>("next_epoch_p2p_address", &M::next_epoch_p2p_address),
        Field<NextAddress>("next_epoch_primary_address", &M::next_epoch_primary_address),
        Field("next_epoch_worker_pubkey", &M::next_epoch_worker_pubkey),
        Field("next_epoch_proof_of_possession", &M::next_epoch_proof_of_possession),
        Field<NextAddress>("next_epoch_proxy_address", &M::next_epoch_proxy_address)};
  }

  VelnAddress veln_address;
  BlsPublicKey protocol_pubkey;
  // The network and worker keys share one type, so the compiler cannot notice if they are
  // exchanged.
  NetworkPublicKey network_pubkey;
  NetworkPublicKey worker_pubkey;
  Multiaddr net_address;
  Multiaddr p2p_address;
  Multiaddr primary_address;
  Multiaddr proxy_address;
  BlsSignature proof_of_possession;
  // From here on an empty optional means that no new value is announced, and the current member
  // above is left as it is.
  std::optional<BlsPublicKey> next_epoch_protocol_pubkey;
  std::optional<NetworkPublicKey> next_epoch_network_pubkey;
  std::optional<Multiaddr> next_epoch_net_address;
  std::optional<Multiaddr> next_epoch_p2p_address;
  std::optional<Multiaddr> next_epoch_primary_address;
  std::optional<NetworkPublicKey> next_epoch_worker_pubkey;
  std::optional<BlsSignature> next_epoch_proof_of_possession;
  std::optional<Multiaddr> next_epoch_proxy_address;

  friend bool operator==(const ValidatorMetadata&, const ValidatorMetadata&) = default;
};

// Owns its metadata and staking pool by value, so copying a Validator also copies the pool's map
// of exchange rates. Prefer references when walking the set.
struct Validator {
  static constexpr std::string_view kName = "Validator";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("metadata", &Validator::metadata),
                      Field("voting_power", &Validator::voting_power),
                      Field("staking_pool", &Validator::staking_pool),
                      Field("commission_rate", &Validator::commission_rate),
                      Field("next_epoch_stake", &Validator::next_epoch_stake),
                      Field("next_epoch_commission_rate", &Validator::next_epoch_commission_rate)};
  }

  ValidatorMetadata metadata;
  std::uint64_t voting_power = 0;
  StakingPool staking_pool;
  // Basis points.
  std::uint64_t commission_rate = 0;
  std::uint64_t next_epoch_stake = 0;
  // Unlike the announced values in the metadata this is a plain number, so 0 cannot be told apart
  // from a value that was not set.
  std::uint64_t next_epoch_commission_rate = 0;

  friend bool operator==(const Validator&, const Validator&) = default;
};

// Groups validators by state in separate containers with different keys: the lists have no key,
// the inactive ones are found by staking-pool ID and those at risk by address.
struct ValidatorSet {
  static constexpr std::string_view kName = "ValidatorSet";
  static constexpr auto kFields() {
    using record::Field;
    using S = ValidatorSet;
    // Names and members in declaration order; a container missing from this list would still take
    // part in operator==.
    return std::tuple{Field("total_stake", &S::total_stake),
                      Field("validators", &S::validators),
                      Field("pending_validators", &S::pending_validators),
                      Field("pending_removals", &S::pending_removals),
                      Field("staking_pool_mappings", &S::staking_pool_mappings),
                      Field("inactive_validators", &S::inactive_validators),
                      Field("at_risk_validators", &S::at_risk_validators)};
  }

  // A stored number, not a sum computed here, so changing the lists below does not update it.
  std::uint64_t total_stake = 0;
  // In the node's order.
  std::vector<Validator> validators;
  // Full records like those in validators, each with its own metadata and pool.
  std::vector<Validator> pending_validators;
  // Plain integers, not addresses or pool IDs. As a vector it keeps order and duplicates.
  std::vector<std::uint64_t> pending_removals;
  // Staking-pool ID to the validator's address.
  std::map<ObjectID, VelnAddress> staking_pool_mappings;
  // Keyed by staking-pool ID.
  std::map<ObjectID, Validator> inactive_validators;
  // Keyed by address, whereas inactive_validators uses the pool ID. To go from a pool ID to an
  // entry here, look up the address first; staking_pool_mappings gives it for the pools it lists.
  std::map<VelnAddress, std::uint64_t> at_risk_validators;

  // The vectors compare element by element in order, so the same validators in another sequence
  // make two sets unequal.
  friend bool operator==(const ValidatorSet&, const ValidatorSet&) = default;
};

}  // namespace veln::types
