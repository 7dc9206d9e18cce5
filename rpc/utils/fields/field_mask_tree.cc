/*
 * Looks a path up by walking the tree from the root, one dotted segment per step.
 */
#include "rpc/utils/fields/field_mask_tree.h"

namespace veln::rpc::utils {

bool FieldMaskTree::contains(std::string_view path) const {
  if (path.empty()) return false;
  if (wildcard) return true;
  const Node* node = &root;
  std::size_t start = 0;
  while (true) {
    // The root is exempt, so a tree with neither wildcard nor children selects nothing.
    if (node != &root && node->children.empty()) return true;
    const std::size_t dot = path.find('.', start);
    const std::string_view segment =
        path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    const auto child = node->children.find(segment);
    if (child == node->children.end()) return false;
    node = &child->second;
    // The path ended on an existing node: with "owner.address" selected, "owner" gives true here.
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace veln::rpc::utils
