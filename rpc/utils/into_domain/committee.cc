/*
 * Builds a domain committee from a checked one. Each member is parsed into an authority and filed
 * under its authority key in two maps, one for voting rights and one for the authority itself. The
 * maps go to Committee::New only after the last member has parsed, so a parse error is reported
 * ahead of any broken voting rule.
 */
#include "rpc/utils/into_domain/checkpoint.h"

#include <map>
#include <span>
#include <utility>

#include "types/crypto/crypto_error.h"
#include "types/multiaddr/multiaddr.h"

namespace veln::rpc::utils {
namespace {

using Kind = ConversionError::Kind;
using veln::types::AuthorityPublicKeyBytes;

// Shared by the protocol and network keys; the kind passed in tells the caller which of the two
// failed.
template <class Key>
Result<Key, ConversionError> Ed25519Key(std::span<const std::uint8_t> bytes, Kind kind) {
  auto key = Key::from_bytes(bytes);
  if (!key.ok()) return Err(ConversionError(kind, key.error().message()));
  return *key;
}

// The member's texts move into the authority.
Result<veln::types::Authority, ConversionError> ParseMember(
    rpc::types::checkpoint::ValidatorCommitteeMember& member) {
  veln::types::Authority authority;
  authority.stake = member.weight;
  auto key = veln::types::BlsPublicKey::from_bytes(member.authority_key);
  if (!key.ok()) return Err(ConversionError(Kind::kInvalidAuthorityKey, key.error().message()));
  authority.authority_key = *key;
  auto& metadata = member.network_metadata;
  auto address = veln::types::Multiaddr::from_str(metadata.consensus_address);
  if (!address.ok()) {
    // The address error is given in its debug form, unlike the key errors, which use their
    // message().
    return Err(ConversionError(Kind::kInvalidMultiaddr, veln::types::Debug(address.error())));
  }
  authority.address = std::move(*address);
  authority.hostname = std::move(metadata.hostname);
  VELN_TRY(authority.protocol_key, Ed25519Key<veln::types::ProtocolPublicKey>(
                                       metadata.protocol_key, Kind::kInvalidProtocolKey));
  VELN_TRY(authority.network_key, Ed25519Key<veln::types::NetworkPublicKey>(
                                      metadata.network_key, Kind::kInvalidNetworkKey));
  return authority;
}

}  // namespace

Result<veln::types::Committee, CommitteeConversionError> try_from(
    rpc::types::checkpoint::ValidatorCommittee committee) {
  std::map<AuthorityPublicKeyBytes, std::uint64_t> voting_rights;
  std::map<AuthorityPublicKeyBytes, veln::types::Authority> authorities;
  for (auto& member : committee.members) {
    VELN_TRY(auto authority, ParseMember(member));
    // Built before the authority is moved into its map, since both maps need the key.
    const AuthorityPublicKeyBytes name(authority.authority_key);
    // A repeated key overwrites its entry in both maps, which keeps them in step. Weights are
    // replaced, not added: 4000 and then 6000 under one key leave 6000.
    voting_rights.insert_or_assign(name, member.weight);
    authorities.insert_or_assign(name, std::move(authority));
  }
  auto built = veln::types::Committee::New(committee.epoch, voting_rights, std::move(authorities));
  if (!built.ok()) return Err(CommitteeConversionError(std::move(built).error()));
  return std::move(*built);
}

}  // namespace veln::rpc::utils
