// Merge<Source>: how a domain record is written into a node message. Each specialisation names the
// message it writes and provides
//   static R merge(Message& message, const Source& source, const FieldMaskTree& tree);
// which writes every field whose path `tree` contains and leaves the others as they were. R is
// void for a merge that cannot fail and Status<E> for one that refuses a record breaking an
// invariant of the domain model.
//
// A record becomes a message by MergeIntoDefault: a default message merged with the wildcard
// tree, so every field the record can fill is written.
#pragma once

#include <type_traits>
#include <utility>

#include "common/result.h"
#include "rpc/utils/fields/field_mask_tree.h"

namespace veln::rpc::utils {

template <class Source>
struct Merge;

// The message of Source: Merge<Source>::Message, or Result<Message, E> when the merge can fail.
template <class Source>
auto MergeIntoDefault(const Source& source) {
  using Message = typename Merge<Source>::Message;
  using Outcome = decltype(Merge<Source>::merge(std::declval<Message&>(), source,
                                                std::declval<const FieldMaskTree&>()));
  Message message;
  if constexpr (std::is_void_v<Outcome>) {
    Merge<Source>::merge(message, source, FieldMaskTree::new_wildcard());
    return message;
  } else {
    using Error = typename Outcome::error_type;
    Outcome outcome = Merge<Source>::merge(message, source, FieldMaskTree::new_wildcard());
    if (!outcome.ok()) return Result<Message, Error>(Err(std::move(outcome).error()));
    return Result<Message, Error>(std::move(message));
  }
}

}  // namespace veln::rpc::utils
