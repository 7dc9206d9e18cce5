// ProtoFieldInfo: a static descriptor of one field of a veln.rpc message, for conversions that
// name a field in their errors (TryFromProtoError reads only `name`) and for field-mask lookups.
// Descriptors are constants; a message field's descriptor lists the descriptors of the fields of
// its own message type as `children`.
//
//   TryFromProtoError::invalid(field_info::owner::kAddress.name, error)
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace veln::rpc::utils {

struct ProtoFieldInfo {
  std::string_view name;                            // the proto field name
  std::string_view json_name;                       // its lowerCamelCase JSON name
  std::span<const ProtoFieldInfo* const> children;  // empty for a scalar field
  std::uint32_t number;
};

// One namespace per message, holding its fields' descriptors and, where another descriptor lists
// them as children, `kFields` in field-number order.
namespace field_info {

namespace simple_signature {
inline constexpr ProtoFieldInfo kScheme{"scheme", "scheme", {}, 1};
inline constexpr ProtoFieldInfo kSignature{"signature", "signature", {}, 2};
inline constexpr ProtoFieldInfo kPublicKey{"public_key", "publicKey", {}, 3};
inline constexpr const ProtoFieldInfo* kFields[] = {&kScheme, &kSignature, &kPublicKey};
}  // namespace simple_signature

namespace multisig_member_signature {
inline constexpr ProtoFieldInfo kScheme{"scheme", "scheme", {}, 1};
inline constexpr ProtoFieldInfo kSignature{"signature", "signature", {}, 2};
inline constexpr const ProtoFieldInfo* kFields[] = {&kScheme, &kSignature};
}  // namespace multisig_member_signature

namespace multisig_member_public_key {
inline constexpr ProtoFieldInfo kScheme{"scheme", "scheme", {}, 1};
inline constexpr ProtoFieldInfo kPublicKey{"public_key", "publicKey", {}, 2};
inline constexpr const ProtoFieldInfo* kFields[] = {&kScheme, &kPublicKey};
}  // namespace multisig_member_public_key

namespace multisig_member {
inline constexpr ProtoFieldInfo kPublicKey{"public_key", "publicKey",
                                           multisig_member_public_key::kFields, 1};
inline constexpr ProtoFieldInfo kWeight{"weight", "weight", {}, 2};
inline constexpr const ProtoFieldInfo* kFields[] = {&kPublicKey, &kWeight};
}  // namespace multisig_member

namespace multisig_committee {
inline constexpr ProtoFieldInfo kMembers{"members", "members", multisig_member::kFields, 1};
inline constexpr ProtoFieldInfo kThreshold{"threshold", "threshold", {}, 2};
inline constexpr const ProtoFieldInfo* kFields[] = {&kMembers, &kThreshold};
}  // namespace multisig_committee

namespace multisig_aggregated_signature {
inline constexpr ProtoFieldInfo kSignatures{"signatures", "signatures",
                                            multisig_member_signature::kFields, 1};
inline constexpr ProtoFieldInfo kBitmap{"bitmap", "bitmap", {}, 2};
inline constexpr ProtoFieldInfo kCommittee{"committee", "committee", multisig_committee::kFields,
                                           3};
inline constexpr const ProtoFieldInfo* kFields[] = {&kSignatures, &kBitmap, &kCommittee};
}  // namespace multisig_aggregated_signature

namespace user_signature {
inline constexpr ProtoFieldInfo kScheme{"scheme", "scheme", {}, 1};
inline constexpr ProtoFieldInfo kSimple{"simple", "simple", simple_signature::kFields, 2};
inline constexpr ProtoFieldInfo kMultisig{"multisig", "multisig",
                                          multisig_aggregated_signature::kFields, 3};
}  // namespace user_signature

namespace owner {
inline constexpr ProtoFieldInfo kKind{"kind", "kind", {}, 1};
inline constexpr ProtoFieldInfo kAddress{"address", "address", {}, 2};
}  // namespace owner

namespace changed_object {
inline constexpr ProtoFieldInfo kObjectId{"object_id", "objectId", {}, 1};
inline constexpr ProtoFieldInfo kInputState{"input_state", "inputState", {}, 2};
inline constexpr ProtoFieldInfo kInputDigest{"input_digest", "inputDigest", {}, 4};
inline constexpr ProtoFieldInfo kOutputState{"output_state", "outputState", {}, 6};
inline constexpr ProtoFieldInfo kOutputDigest{"output_digest", "outputDigest", {}, 8};
}  // namespace changed_object

namespace unchanged_shared_object {
inline constexpr ProtoFieldInfo kObjectId{"object_id", "objectId", {}, 2};
inline constexpr ProtoFieldInfo kDigest{"digest", "digest", {}, 4};
}  // namespace unchanged_shared_object

namespace validator_aggregated_signature {
inline constexpr ProtoFieldInfo kSignature{"signature", "signature", {}, 2};
}  // namespace validator_aggregated_signature

namespace checkpoint_summary {
inline constexpr ProtoFieldInfo kContentDigest{"content_digest", "contentDigest", {}, 5};
inline constexpr ProtoFieldInfo kPreviousDigest{"previous_digest", "previousDigest", {}, 6};
}  // namespace checkpoint_summary

namespace checkpoint_commitment {
inline constexpr ProtoFieldInfo kKind{"kind", "kind", {}, 1};
inline constexpr ProtoFieldInfo kDigest{"digest", "digest", {}, 2};
}  // namespace checkpoint_commitment

}  // namespace field_info
}  // namespace veln::rpc::utils
