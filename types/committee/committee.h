// The validators of an epoch as the library hands them to Python: each authority key with its
// voting power (the powers add up to exactly 10000) and the members' network data. Committees are
// built only through Committee::new, which checks the voting rights and parses every key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/result.h"
#include "types/committee/validator_keys.h"
#include "types/crypto/bls.h"
#include "types/multiaddr/multiaddr.h"
#include "types/record/declare.h"

namespace veln::types {

// Field adapter: a network address is its multiaddr text in the Python form and
// Multiaddr(text) in the debug text.
struct MultiaddrForms {
  static void WriteForm(const Multiaddr& address, form::ValueSink& sink) {
    sink.Str(address.to_string());
  }
  static void WriteDebug(const Multiaddr& address, debug::Writer& out) {
    out.Raw("Multiaddr(").Raw(address.to_string()).Raw(")");
  }
};

struct Authority {
  static constexpr std::string_view kName = "Authority";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("stake", &Authority::stake),
                      Field<MultiaddrForms>("address", &Authority::address),
                      Field("hostname", &Authority::hostname),
                      Field("protocol_key", &Authority::protocol_key),
                      Field("network_key", &Authority::network_key),
                      Field("authority_key", &Authority::authority_key)};
  }

  std::uint64_t stake = 0;
  Multiaddr address;
  std::string hostname;
  ProtocolPublicKey protocol_key;
  NetworkPublicKey network_key;
  BlsPublicKey authority_key;
};

// Why Committee::new refused its input.
struct CommitteeError {
  std::string text;
  const std::string& message() const { return text; }
};

class Committee {
 public:
  static constexpr std::string_view kName = "Committee";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("epoch", &Committee::epoch_),
                      Field("voting_rights", &Committee::voting_rights_),
                      Field("expanded_keys", &Committee::expanded_keys_),
                      Field("index_map", &Committee::index_map_),
                      Field("authorities", &Committee::authorities_)};
  }

  using VotingRights = std::vector<std::pair<AuthorityPublicKeyBytes, std::uint64_t>>;

  Committee() = default;

  // Checks, in this order: the voting rights are not empty, not all zero, add up to exactly 10000
  // (summed without overflow), and every key parses as a BLS12-381 public key.
  static Result<Committee, CommitteeError> New(
      std::uint64_t epoch, const std::map<AuthorityPublicKeyBytes, std::uint64_t>& voting_rights,
      std::map<AuthorityPublicKeyBytes, Authority> authorities);

  std::uint64_t epoch() const { return epoch_; }
  const VotingRights& voting_rights() const { return voting_rights_; }
  const std::map<AuthorityPublicKeyBytes, BlsPublicKey>& expanded_keys() const {
    return expanded_keys_;
  }
  const std::map<AuthorityPublicKeyBytes, std::uint64_t>& index_map() const { return index_map_; }
  const std::map<AuthorityPublicKeyBytes, Authority>& authorities() const { return authorities_; }

 private:
  std::uint64_t epoch_ = 0;
  VotingRights voting_rights_;
  std::map<AuthorityPublicKeyBytes, BlsPublicKey> expanded_keys_;
  std::map<AuthorityPublicKeyBytes, std::uint64_t> index_map_;
  std::map<AuthorityPublicKeyBytes, Authority> authorities_;
};

}  // namespace veln::types
