/*
 * Builds a committee in two passes over the voting rights: the first checks the powers, the second
 * parses each key and fills three members side by side. Any failure returns before a committee
 * reaches the caller.
 */
#include "types/committee/committee.h"

namespace veln::types {

constexpr std::uint64_t kTotalVotingPower = 10000;

Result<Committee, CommitteeError> Committee::New(
    std::uint64_t epoch, const std::map<AuthorityPublicKeyBytes, std::uint64_t>& voting_rights,
    std::map<AuthorityPublicKeyBytes, Authority> authorities) {
  if (voting_rights.empty()) return Err(CommitteeError{"committee has no voting rights"});
  unsigned __int128 total = 0;
  // In 64 bits the powers 2^63, 2^63 and 10000 would wrap to exactly 10000 and pass.
  for (const auto& [key, power] : voting_rights) total += power;
  if (total == 0) return Err(CommitteeError{"every voting power in the committee is zero"});
  if (total != kTotalVotingPower) {
    return Err(CommitteeError{"committee voting powers do not add up to 10000"});
  }

  Committee committee;
  committee.epoch_ = epoch;
  for (const auto& [key, power] : voting_rights) {
    auto parsed = BlsPublicKey::from_bytes(key.bytes());
    if (!parsed.ok()) {
      return Err(CommitteeError{"committee authority key is not a valid BLS12-381 public key"});
    }
    // Taken before the append, so it is the key's own position in voting_rights_, starting at 0.
    committee.index_map_.emplace(key, committee.voting_rights_.size());
    committee.voting_rights_.emplace_back(key, power);
    committee.expanded_keys_.emplace(key, *parsed);
  }
  committee.authorities_ = std::move(authorities);
  return committee;
}

}  // namespace veln::types
