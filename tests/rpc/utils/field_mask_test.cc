#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rpc/utils/fields/field_mask_tree.h"
#include "rpc/utils/fields/field_mask_util.h"
#include "rpc/utils/fields/proto_field_info.h"

namespace veln::rpc::utils {
namespace {

// The root has the single child "a", which selects everything below it.
FieldMaskTree OneLeaf() {
  FieldMaskTree tree;
  tree.root.children["a"];
  return tree;
}

// The root has the child "a", which has the single child "b".
FieldMaskTree OneChain() {
  FieldMaskTree tree;
  tree.root.children["a"].children["b"];
  return tree;
}

TEST(FieldMaskTree, Contains) {
  const FieldMaskTree wildcard = FieldMaskTree::new_wildcard();
  const FieldMaskTree empty;
  const FieldMaskTree leaf = OneLeaf();
  const FieldMaskTree chain = OneChain();
  const struct {
    const char* tree_name;
    const char* path;
    bool contained;
  } cases[] = {
      {"wildcard", "", false}, {"wildcard", "digest", true}, {"wildcard", "a..b.", true},
      {"wildcard", ".", true}, {"empty", "", false},         {"empty", "a", false},
      {"empty", ".", false},   {"leaf", "a", true},          {"leaf", "a.b", true},
      {"leaf", "a.b.c", true}, {"leaf", "a.", true},  // the empty segment lies below a selecting
                                                      // leaf
      {"leaf", "a..x", true},  {"leaf", "b", false},         {"leaf", "b.a", false},
      {"leaf", "ab", false},   {"leaf", ".a", false},        {"leaf", "", false},
      {"chain", "a", true},    {"chain", "a.b", true},       {"chain", "a.b.c", true},
      {"chain", "a.c", false}, {"chain", "a.", false},  // the empty segment is not a child of "a"
      {"chain", "b", false},
  };
  const std::map<std::string, const FieldMaskTree*> trees = {
      {"wildcard", &wildcard}, {"empty", &empty}, {"leaf", &leaf}, {"chain", &chain}};
  for (const auto& c : cases) {
    EXPECT_EQ(trees.at(c.tree_name)->contains(c.path), c.contained)
        << "path \"" << c.path << "\" in the " << c.tree_name << " tree";
  }
}

TEST(FieldMaskTree, EmptySegmentIsAChildLikeAnyOther) {
  FieldMaskTree leaf;
  leaf.root.children[""];
  EXPECT_TRUE(leaf.contains("."));  // segments "" and ""; the first is a selecting leaf
  EXPECT_TRUE(leaf.contains(".x"));
  EXPECT_FALSE(leaf.contains("x"));
  EXPECT_FALSE(leaf.contains(""));

  FieldMaskTree chain;
  chain.root.children[""].children["x"];
  EXPECT_TRUE(chain.contains(".x"));
  EXPECT_FALSE(chain.contains("."));
  EXPECT_FALSE(chain.contains(".y"));
}

TEST(FieldMaskTree, ContainsADescriptorByItsName) {
  FieldMaskTree tree;
  tree.root.children["simple"];
  EXPECT_TRUE(tree.contains(field_info::user_signature::kSimple));
  EXPECT_FALSE(tree.contains(field_info::user_signature::kMultisig));
  EXPECT_TRUE(FieldMaskTree::new_wildcard().contains(field_info::owner::kKind));
}

TEST(FieldMaskUtil, FromStr) {
  using Paths = std::vector<std::string>;
  const struct {
    const char* text;
    Paths paths;
  } cases[] = {
      {"", {}},
      {",", {}},
      {",,,", {}},
      {"digest", {"digest"}},
      {"object_id,version,owner", {"object_id", "version", "owner"}},
      {",a,b,", {"a", "b"}},
      {"a,,b", {"a", "b"}},
      {"a, b", {"a", " b"}},
      {" a ,b ", {" a ", "b "}},
      {" ", {" "}},
      {"owner.address,a..b", {"owner.address", "a..b"}},
      {"a,a", {"a", "a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldMaskUtil::from_str(c.text).paths, c.paths) << "text \"" << c.text << "\"";
  }
}

std::vector<std::string> ChildNames(const ProtoFieldInfo& field) {
  std::vector<std::string> names;
  for (const ProtoFieldInfo* child : field.children) names.emplace_back(child->name);
  return names;
}

TEST(ProtoFieldInfo, Descriptors) {
  namespace f = field_info;
  using Names = std::vector<std::string>;
  const struct {
    const ProtoFieldInfo& field;
    const char* name;
    const char* json_name;
    std::uint32_t number;
    Names children;
  } cases[] = {
      {f::user_signature::kScheme, "scheme", "scheme", 1, {}},
      {f::user_signature::kSimple, "simple", "simple", 2, {"scheme", "signature", "public_key"}},
      {f::user_signature::kMultisig,
       "multisig",
       "multisig",
       3,
       {"signatures", "bitmap", "committee"}},
      {f::simple_signature::kSignature, "signature", "signature", 2, {}},
      {f::simple_signature::kPublicKey, "public_key", "publicKey", 3, {}},
      {f::multisig_aggregated_signature::kSignatures,
       "signatures",
       "signatures",
       1,
       {"scheme", "signature"}},
      {f::multisig_aggregated_signature::kBitmap, "bitmap", "bitmap", 2, {}},
      {f::multisig_aggregated_signature::kCommittee,
       "committee",
       "committee",
       3,
       {"members", "threshold"}},
      {f::multisig_committee::kMembers, "members", "members", 1, {"public_key", "weight"}},
      {f::multisig_committee::kThreshold, "threshold", "threshold", 2, {}},
      {f::multisig_member::kPublicKey, "public_key", "publicKey", 1, {"scheme", "public_key"}},
      {f::multisig_member::kWeight, "weight", "weight", 2, {}},
      {f::multisig_member_public_key::kPublicKey, "public_key", "publicKey", 2, {}},
      {f::owner::kKind, "kind", "kind", 1, {}},
      {f::owner::kAddress, "address", "address", 2, {}},
      {f::changed_object::kObjectId, "object_id", "objectId", 1, {}},
      {f::changed_object::kInputState, "input_state", "inputState", 2, {}},
      {f::changed_object::kInputDigest, "input_digest", "inputDigest", 4, {}},
      {f::changed_object::kOutputState, "output_state", "outputState", 6, {}},
      {f::changed_object::kOutputDigest, "output_digest", "outputDigest", 8, {}},
      {f::unchanged_shared_object::kObjectId, "object_id", "objectId", 2, {}},
      {f::unchanged_shared_object::kDigest, "digest", "digest", 4, {}},
      {f::validator_aggregated_signature::kSignature, "signature", "signature", 2, {}},
      {f::checkpoint_summary::kContentDigest, "content_digest", "contentDigest", 5, {}},
      {f::checkpoint_summary::kPreviousDigest, "previous_digest", "previousDigest", 6, {}},
      {f::checkpoint_commitment::kKind, "kind", "kind", 1, {}},
      {f::checkpoint_commitment::kDigest, "digest", "digest", 2, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.field.name, c.name);
    EXPECT_EQ(c.field.json_name, c.json_name) << c.name;
    EXPECT_EQ(c.field.number, c.number) << c.name;
    EXPECT_EQ(ChildNames(c.field), c.children) << c.name;
  }
}

// The descriptors are constants the compiler can read.
static_assert(field_info::multisig_aggregated_signature::kCommittee.children[1]->number == 2);
static_assert(field_info::user_signature::kSimple.children.size() == 3);

}  // namespace
}  // namespace veln::rpc::utils
