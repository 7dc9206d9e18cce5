/*
 * Turns a transaction signature into a UserSignature message, with either a simple signature or a
 * multisig in its oneof. The merge finds out which kind the domain object holds, converts that one
 * if the mask asks for it, and writes the scheme separately. The helpers below it build the nested
 * messages and take no mask, so a selected member is converted whole.
 */
#include "rpc/utils/into_messages/merge.h"

#include <cstdint>

#include "rpc/utils/fields/proto_field_info.h"
#include "rpc/utils/into_messages/message_forms.h"

namespace veln::rpc::utils {
namespace {

using proto::veln::UserSignature;

constexpr auto kEd25519 = static_cast<std::int32_t>(::veln::types::SignatureScheme::kEd25519);
constexpr auto kMultiSig = static_cast<std::int32_t>(::veln::types::SignatureScheme::kMultiSig);

proto::veln::MultisigCommittee ToCommitteeMessage(
    const ::veln::types::MultiSigPublicKey& committee) {
  proto::veln::MultisigCommittee message{.members = {}, .threshold = committee.threshold};
  message.members.reserve(committee.pk_map.size());
  // Members are listed in the iteration order of pk_map, each key paired with its own weight.
  for (const auto& [key, weight] : committee.pk_map) {
    message.members.push_back(proto::veln::MultisigMember{
        .public_key = proto::veln::MultisigMemberPublicKey{.scheme = kEd25519,
                                                           .public_key = CopyBytes(key.bytes())},
        .weight = weight});
  }
  return message;
}

}  // namespace

proto::veln::SimpleSignature ToSimpleSignatureMessage(const ::veln::types::Signature& signature) {
  return proto::veln::SimpleSignature{.scheme = kEd25519,
                                      .signature = CopyBytes(signature.signature_bytes()),
                                      .public_key = CopyBytes(signature.public_key_bytes())};
}

proto::veln::MultisigAggregatedSignature ToMultisigMessage(
    const ::veln::types::MultiSig& multisig) {
  proto::veln::MultisigAggregatedSignature message{
      .signatures = {},
      .bitmap = multisig.bitmap,
      .committee = ToCommitteeMessage(multisig.multisig_public_key)};
  message.signatures.reserve(multisig.sigs.size());
  // Signatures keep their stored order and the bitmap is copied as it is; nothing here matches a
  // signature to a committee member.
  for (const auto& member : multisig.sigs) {
    message.signatures.push_back(proto::veln::MultisigMemberSignature{
        .scheme = kEd25519, .signature = CopyBytes(member.bytes())});
  }
  return message;
}

void Merge<::veln::types::GenericSignature>::merge(Message& message,
                                                   const ::veln::types::GenericSignature& signature,
                                                   const FieldMaskTree& tree) {
  std::int32_t scheme = kMultiSig;
  // A null pointer means the object holds a multisig, which is why the other branch dereferences
  // multisig() without a test. A single signature outside the mask is skipped and does not fall
  // through to that branch.
  if (const ::veln::types::Signature* single = signature.signature()) {
    scheme = kEd25519;
    if (tree.contains(kFieldInfo<&UserSignature::signature, 1>)) {
      message.signature = ToSimpleSignatureMessage(*single);
    }
  } else if (tree.contains(kFieldInfo<&UserSignature::signature, 2>)) {
    message.signature = ToMultisigMessage(*signature.multisig());
  }
  // Independent of the member paths: a mask with only "scheme" gives 0 or 2 and leaves the
  // signature unset in a fresh message.
  if (tree.contains(kFieldInfo<&UserSignature::scheme>)) message.scheme = scheme;
}

proto::veln::UserSignature ToUserSignatureMessage(
    const ::veln::types::GenericSignature& signature) {
  return MergeIntoDefault(signature);
}

}  // namespace veln::rpc::utils
