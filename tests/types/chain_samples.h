// Sample values shared by the tests of effects, chain errors, the system state and checkpoints:
// digests filled with one byte, their expected texts, and a one-member committee.
#pragma once

#include <cstdint>
#include <string>

#include "common/encoding/base64.h"
#include "common/encoding/hex.h"
#include "tests/types/sample_transactions.h"
#include "types/committee/committee.h"
#include "types/debug/write.h"
#include "types/form/write.h"

namespace veln::types::testing {

template <class D>
D Filled32(std::uint8_t byte) {
  Bytes32 bytes{};
  bytes.fill(byte);
  return D(bytes);
}

// The Base58 text of a digest filled with `byte`, as it appears in the Python form.
inline std::string Base58Of(std::uint8_t byte) { return Filled32<Digest>(byte).to_base58(); }
// 64 hex digits of 32 bytes filled with `byte`.
inline std::string HexOf(std::uint8_t byte) { return Address(byte).to_hex(); }

// The compressed generator of G2: a valid authority key that needs no key generation.
inline constexpr char kAuthorityKeyHex[] =
    "93e02b6052719f607dacd3a088274f65596bd0d09920b61ab5da61bbdc7f5049334cf11213945d57e5ac7d055d042b"
    "7e"
    "024aa2b2f08f0a91260805272dc51051c6e47ad4fa403b02b4510b647ae3d1770bac0326a805bbefd48056c8c121bd"
    "b8";

inline AuthorityPublicKeyBytes AuthorityKey() {
  BlsPublicKey::Bytes bytes{};
  const auto raw = FromHex(kAuthorityKeyHex);
  std::copy(raw.begin(), raw.end(), bytes.begin());
  return AuthorityPublicKeyBytes(bytes);
}
inline std::string AuthorityKeyBase64() { return Base64Encode(AuthorityKey().bytes()); }

// The committee of epoch `epoch` whose one member, the key above, holds all 10000 votes and has
// no network data.
inline Committee OneMemberCommittee(std::uint64_t epoch) {
  const AuthorityPublicKeyBytes key = AuthorityKey();
  Authority member;
  member.stake = 10000;
  member.authority_key = BlsPublicKey::from_bytes(key.bytes()).value();
  return Committee::New(epoch, {{key, 10000}}, {{key, member}}).value();
}

// The Python form of OneMemberCommittee(epoch).
inline std::string OneMemberCommitteeText(std::uint64_t epoch) {
  const std::string k = AuthorityKeyBase64();
  const std::string zero32 = Base64Encode(Bytes32{});
  return "{'epoch': " + std::to_string(epoch) + ", 'voting_rights': [('" + k +
         "', 10000)], 'expanded_keys': {'" + k + "': '" + k + "'}, 'index_map': {'" + k +
         "': 0}, 'authorities': {'" + k + "': {'stake': 10000, 'address': '', 'hostname': '', " +
         "'protocol_key': '" + zero32 + "', 'network_key': '" + zero32 + "', 'authority_key': '" +
         k + "'}}}";
}

}  // namespace veln::types::testing
