// Messages of package veln.rpc that carry a user's signature on a transaction: a single signature
// or a multisig with its committee. `scheme` fields hold the signature-scheme flag (0 Ed25519,
// 1 BLS12-381, 2 multisig); uint32 widths on the wire are wider than the domain's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"

namespace veln::rpc::proto::veln {

// A single signature with the key it was made with. The scheme says how to read the two byte
// strings; their lengths are not checked by the struct.
struct SimpleSignature {
  std::optional<std::int32_t> scheme;
  std::optional<Bytes> signature;
  std::optional<Bytes> public_key;

  static constexpr std::string_view kName = "SimpleSignature";
  static constexpr auto Fields() {
    return std::tuple{Field<&SimpleSignature::scheme>{1, "scheme"},
                      Field<&SimpleSignature::signature>{2, "signature"},
                      Field<&SimpleSignature::public_key>{3, "public_key"}};
  }
  bool operator==(const SimpleSignature&) const = default;
};

// Carries no public key, unlike SimpleSignature. The keys of a multisig are held once, in the
// committee's members.
struct MultisigMemberSignature {
  std::optional<std::int32_t> scheme;
  std::optional<Bytes> signature;

  static constexpr std::string_view kName = "MultisigMemberSignature";
  static constexpr auto Fields() {
    return std::tuple{Field<&MultisigMemberSignature::scheme>{1, "scheme"},
                      Field<&MultisigMemberSignature::signature>{2, "signature"}};
  }
  bool operator==(const MultisigMemberSignature&) const = default;
};

struct MultisigMemberPublicKey {
  std::optional<std::int32_t> scheme;
  std::optional<Bytes> public_key;

  static constexpr std::string_view kName = "MultisigMemberPublicKey";
  static constexpr auto Fields() {
    return std::tuple{Field<&MultisigMemberPublicKey::scheme>{1, "scheme"},
                      Field<&MultisigMemberPublicKey::public_key>{2, "public_key"}};
  }
  bool operator==(const MultisigMemberPublicKey&) const = default;
};

struct MultisigMember {
  std::optional<MultisigMemberPublicKey> public_key;
  // Kept at the wire's uint32 width, so a value too large for the domain type still fits here and
  // its range matters when it is narrowed.
  std::optional<std::uint32_t> weight;

  static constexpr std::string_view kName = "MultisigMember";
  static constexpr auto Fields() {
    return std::tuple{Field<&MultisigMember::public_key>{1, "public_key"},
                      Field<&MultisigMember::weight>{2, "weight"}};
  }
  bool operator==(const MultisigMember&) const = default;
};

struct MultisigCommittee {
  // The order of the members carries meaning, because a bitmap can point at a member only by its
  // position. Sorting or filtering this list would make an existing bitmap select other members.
  std::vector<MultisigMember> members;
  std::optional<std::uint32_t> threshold;

  static constexpr std::string_view kName = "MultisigCommittee";
  static constexpr auto Fields() {
    return std::tuple{Field<&MultisigCommittee::members>{1, "members"},
                      Field<&MultisigCommittee::threshold>{2, "threshold"}};
  }
  bool operator==(const MultisigCommittee&) const = default;
};

struct MultisigAggregatedSignature {
  std::vector<MultisigMemberSignature> signatures;
  // With 32 bits it can mark at most 32 members. Absent differs from 0, which is a bitmap with no
  // member marked.
  std::optional<std::uint32_t> bitmap;  // the committee members that signed
  std::optional<MultisigCommittee> committee;

  static constexpr std::string_view kName = "MultisigAggregatedSignature";
  static constexpr auto Fields() {
    return std::tuple{Field<&MultisigAggregatedSignature::signatures>{1, "signatures"},
                      Field<&MultisigAggregatedSignature::bitmap>{2, "bitmap"},
                      Field<&MultisigAggregatedSignature::committee>{3, "committee"}};
  }
  bool operator==(const MultisigAggregatedSignature&) const = default;
};

struct UserSignature {
  std::optional<std::int32_t> scheme;
  // std::monostate comes first so that a default-constructed message holds no signature. It also
  // stands for a message in which neither form was present, so visitors have to handle it.
  std::variant<std::monostate, SimpleSignature, MultisigAggregatedSignature> signature;

  static constexpr std::string_view kName = "UserSignature";
  static constexpr auto Fields() {
    // The oneof entries name no types and are matched to the variant's alternatives by position
    // after std::monostate: number 2 "simple" is SimpleSignature at index 1, number 3 "multisig"
    // is MultisigAggregatedSignature at index 2. Reordering one list without the other would
    // decode a signature as the wrong type.
    return std::tuple{
        Field<&UserSignature::scheme>{1, "scheme"},
        Oneof<&UserSignature::signature>{"signature", {{{2, "simple"}, {3, "multisig"}}}}};
  }
  bool operator==(const UserSignature&) const = default;
};

}  // namespace veln::rpc::proto::veln
