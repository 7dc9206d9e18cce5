/*
 * Fills Object and Owner messages from their domain counterparts. The merge writes just the fields
 * whose paths the mask contains and leaves the rest of the message untouched. The owner is
 * converted as a whole by ToOwnerMessage, and ToObjectMessage goes through MergeIntoDefault.
 */
#include "rpc/utils/into_messages/merge.h"

#include <string>

#include "rpc/utils/into_messages/message_forms.h"

namespace veln::rpc::utils {
namespace {

// The Owner message's kind values.
enum OwnerKind : std::int32_t { kAddressOwner = 1, kSharedOwner = 2, kImmutableOwner = 3 };

}  // namespace

proto::veln::Owner ToOwnerMessage(const ::veln::types::Owner& owner) {
  if (const auto* address = owner.get_if<::veln::types::AddressOwner>()) {
    return proto::veln::Owner{
        .kind = kAddressOwner, .address = address->value.to_hex(), .version = std::nullopt};
  }
  if (const auto* shared = owner.get_if<::veln::types::SharedOwner>()) {
    // A shared owner whose initial version is 7 gives kind 2, version 7 and no address.
    return proto::veln::Owner{.kind = kSharedOwner,
                              .address = std::nullopt,
                              .version = shared->initial_shared_version.value};
  }
  // Reached by any owner that is neither address nor shared, so a further alternative in the
  // domain type would also be sent as kind 3 unless it gets its own branch above.
  return proto::veln::Owner{
      .kind = kImmutableOwner, .address = std::nullopt, .version = std::nullopt};
}

void Merge<::veln::types::Object>::merge(Message& message, const ::veln::types::Object& object,
                                         const FieldMaskTree& tree) {
  const ::veln::types::ObjectInner& inner = *object;
  if (tree.contains("digest")) message.digest = inner.digest().to_base58();
  if (tree.contains("object_id")) message.object_id = ObjectIdAsAddressText(inner.id());
  if (tree.contains("version")) message.version = inner.data.version().value;
  if (tree.contains("owner")) message.owner = ToOwnerMessage(inner.owner);
  if (tree.contains("previous_transaction")) {
    message.previous_transaction = inner.previous_transaction.to_base58();
  }
  if (tree.contains("object_type")) {
    message.object_type = std::string(inner.data.object_type().name());
  }
  if (tree.contains("contents")) message.contents = CopyBytes(inner.data.contents());
}

proto::veln::Object ToObjectMessage(const ::veln::types::Object& object) {
  return MergeIntoDefault(object);
}

}  // namespace veln::rpc::utils
