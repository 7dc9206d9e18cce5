// FieldMaskTree: which fields of a message a merge writes, as a tree of dotted-path segments. A
// node without children below the root selects its whole subtree; a wildcard tree selects every
// field. The conversions from domain records into messages always merge with the wildcard tree.
//
//   FieldMaskTree tree;
//   tree.root.children["owner"];         // selects "owner" and everything below it
//   tree.contains("owner.address");      // true
//   FieldMaskTree::new_wildcard().contains("");  // false: an empty path names nothing
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "rpc/utils/fields/proto_field_info.h"

namespace veln::rpc::utils {

struct FieldMaskTree {
  struct Node {
    // Ordered by the segments' bytes.
    std::map<std::string, Node, std::less<>> children;
  };

  bool wildcard = false;  // every field is selected
  Node root;

  // The tree that selects every field: wildcard, with a root without children.
  static FieldMaskTree new_wildcard() { return FieldMaskTree{.wildcard = true, .root = {}}; }

  // Whether the dotted path names a selected field or a field above selected ones. Segments are
  // split at every "." and kept even when empty.
  bool contains(std::string_view path) const;
  // The same for the descriptor's field name.
  bool contains(const ProtoFieldInfo& field) const { return contains(field.name); }
};

}  // namespace veln::rpc::utils
