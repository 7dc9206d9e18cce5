// The Object message from a domain object: the genesis kind of a transaction carries its objects
// this way. The message's `object_id` is the first 32 bytes of the contents and its `contents` the
// rest, so the ID is not sent twice.
#pragma once

#include "rpc/proto/veln/object.h"
#include "rpc/utils/fields/field_mask_tree.h"
#include "rpc/utils/into_messages/merge.h"
#include "types/object/object.h"

namespace veln::rpc::utils {

template <>
struct Merge<::veln::types::Object> {
  using Message = proto::veln::Object;
  // Paths "digest", "object_id", "version", "owner", "previous_transaction", "object_type",
  // "contents"; a written owner replaces the one in the message.
  static void merge(Message& message, const ::veln::types::Object& object,
                    const FieldMaskTree& tree);
};

proto::veln::Object ToObjectMessage(const ::veln::types::Object& object);

// kind 1 with the address, 2 with the initial shared version, or 3 alone.
proto::veln::Owner ToOwnerMessage(const ::veln::types::Owner& owner);

}  // namespace veln::rpc::utils
