/*
 * Checks field masks from their text to the lookup, and the compile-time descriptors that stand
 * for message fields. A mask text is split into paths, a tree of path segments tells whether a
 * path is selected, and a descriptor can be looked up in the tree by its name. The tree and the
 * splitter are tested apart: the trees here are built by hand through their child maps and not
 * from a parsed mask. The descriptor table runs as an ordinary test, while the static assertions
 * at the end stop the build if a descriptor has the wrong value or is no longer a constant.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rpc/utils/fields/field_mask_tree.h"
#include "rpc/utils/fields/field_mask_util.h"
#include "rpc/utils/fields/proto_field_info.h"
#include "rpc/proto/veln/checkpoint.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/signature.h"

namespace veln::rpc::utils {
namespace {

namespace m = proto::veln;

// The root has the single child "a", which selects everything below it.
FieldMaskTree OneLeaf() {
  FieldMaskTree tree;
  // Indexing the child map inserts the node, so the statement is needed for that side effect
  // alone.
  tree.root.children["a"];
  return tree;
}

// The root has the child "a", which has the single child "b".
FieldMaskTree OneChain() {
  FieldMaskTree tree;
  tree.root.children["a"].children["b"];
  return tree;
}

// A path is followed segment by segment from the root. It is contained once the walk meets a
// selecting leaf, whatever comes after, or when the path ends on an inner node: in the chain tree
// "a" is contained because something below it is selected, while "a.c" fails at its second
// segment. The empty path is not contained even in the wildcard.
TEST(FieldMaskTree, Contains) {
  const FieldMaskTree wildcard = FieldMaskTree::new_wildcard();
  // A root without children and without the wildcard selects nothing, although a childless node
  // further down selects everything below it.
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
  // The pointers refer to the locals above, which outlive the map. A tree name misspelt in a case
  // makes `at` throw, so such a case cannot pass unnoticed.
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
  // Here "" is an inner node. The path "." has two empty segments: the first finds this node, the
  // second finds only "x" below it and fails.
  chain.root.children[""].children["x"];
  EXPECT_TRUE(chain.contains(".x"));
  EXPECT_FALSE(chain.contains("."));
  EXPECT_FALSE(chain.contains(".y"));
}

// The name looked up for a oneof is that of the chosen alternative: index 1 of the signature is
// "simple" and index 2 is "multisig", so a tree with only "simple" contains the first and not the
// second.
TEST(FieldMaskTree, ContainsADescriptorByItsName) {
  FieldMaskTree tree;
  tree.root.children["simple"];
  EXPECT_TRUE(tree.contains(kFieldInfo<&m::UserSignature::signature, 1>));
  EXPECT_FALSE(tree.contains(kFieldInfo<&m::UserSignature::signature, 2>));
  EXPECT_TRUE(FieldMaskTree::new_wildcard().contains(kFieldInfo<&m::Owner::kind>));
}

// The text is cut at commas and empty pieces are dropped, so ",a,b," gives two paths. Nothing else
// is altered: spaces stay, "a,a" keeps both copies, and "a..b" comes through whole because dots
// are not examined here.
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

// Only the direct children are named, in the order the descriptor holds them, so a comparison with
// a list also checks that order.
std::vector<std::string> ChildNames(const ProtoFieldInfo& field) {
  std::vector<std::string> names;
  for (const ProtoFieldInfo* child : field.children) names.emplace_back(child->name);
  return names;
}

// A descriptor belongs to a member and not to a name: `public_key` is field 3 without children in
// SimpleSignature, but field 1 with two children in MultisigMember. Numbers may have gaps, as 2,
// 4, 6 and 8 in ChangedObject show, so a position in a list cannot replace the number.
TEST(ProtoFieldInfo, Descriptors) {
  using Names = std::vector<std::string>;
  const struct {
    const ProtoFieldInfo& field;
    const char* name;
    const char* json_name;
    std::uint32_t number;
    Names children;
  } cases[] = {
      {kFieldInfo<&m::UserSignature::scheme>, "scheme", "scheme", 1, {}},
      {kFieldInfo<&m::UserSignature::signature, 1>, "simple", "simple", 2, {"scheme", "signature", "public_key"}},
      {kFieldInfo<&m::UserSignature::signature, 2>,
       "multisig",
       "multisig",
       3,
       {"signatures", "bitmap", "committee"}},
      {kFieldInfo<&m::SimpleSignature::signature>, "signature", "signature", 2, {}},
      {kFieldInfo<&m::SimpleSignature::public_key>, "public_key", "publicKey", 3, {}},
      {kFieldInfo<&m::MultisigAggregatedSignature::signatures>,
       "signatures",
       "signatures",
       1,
       {"scheme", "signature"}},
      {kFieldInfo<&m::MultisigAggregatedSignature::bitmap>, "bitmap", "bitmap", 2, {}},
      {kFieldInfo<&m::MultisigAggregatedSignature::committee>,
       "committee",
       "committee",
       3,
       {"members", "threshold"}},
      {kFieldInfo<&m::MultisigCommittee::members>, "members", "members", 1, {"public_key", "weight"}},
      {kFieldInfo<&m::MultisigCommittee::threshold>, "threshold", "threshold", 2, {}},
      {kFieldInfo<&m::MultisigMember::public_key>, "public_key", "publicKey", 1, {"scheme", "public_key"}},
      {kFieldInfo<&m::MultisigMember::weight>, "weight", "weight", 2, {}},
      {kFieldInfo<&m::MultisigMemberPublicKey::public_key>, "public_key", "publicKey", 2, {}},
      {kFieldInfo<&m::Owner::kind>, "kind", "kind", 1, {}},
      {kFieldInfo<&m::Owner::address>, "address", "address", 2, {}},
      {kFieldInfo<&m::ChangedObject::object_id>, "object_id", "objectId", 1, {}},
      {kFieldInfo<&m::ChangedObject::input_state>, "input_state", "inputState", 2, {}},
      {kFieldInfo<&m::ChangedObject::input_digest>, "input_digest", "inputDigest", 4, {}},
      {kFieldInfo<&m::ChangedObject::output_state>, "output_state", "outputState", 6, {}},
      {kFieldInfo<&m::ChangedObject::output_digest>, "output_digest", "outputDigest", 8, {}},
      {kFieldInfo<&m::UnchangedSharedObject::object_id>, "object_id", "objectId", 2, {}},
      {kFieldInfo<&m::UnchangedSharedObject::digest>, "digest", "digest", 4, {}},
      {kFieldInfo<&m::ValidatorAggregatedSignature::signature>, "signature", "signature", 2, {}},
      {kFieldInfo<&m::CheckpointSummary::content_digest>, "content_digest", "contentDigest", 5, {}},
      {kFieldInfo<&m::CheckpointSummary::previous_digest>, "previous_digest", "previousDigest", 6, {}},
      {kFieldInfo<&m::CheckpointCommitment::kind>, "kind", "kind", 1, {}},
      {kFieldInfo<&m::CheckpointCommitment::digest>, "digest", "digest", 2, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.field.name, c.name);
    EXPECT_EQ(c.field.json_name, c.json_name) << c.name;
    EXPECT_EQ(c.field.number, c.number) << c.name;
    EXPECT_EQ(ChildNames(c.field), c.children) << c.name;
  }
}

// The descriptors are constants the compiler can read.
static_assert(kFieldInfo<&m::MultisigAggregatedSignature::committee>.children[1]->number == 2);
static_assert(kFieldInfo<&m::UserSignature::signature, 1>.children.size() == 3);
// The oneof adds one entry per alternative rather than one for itself: "scheme", "simple" and
// "multisig" make three, which puts "multisig" at index 2.
static_assert(kFieldInfos<m::UserSignature>.size() == 3);
static_assert(kFieldInfos<m::UserSignature>[2]->json_name == "multisig");
static_assert(proto::kFieldName<&m::ChangedObject::output_digest> == "output_digest");
static_assert(proto::kFieldNumber<&m::ChangedObject::output_digest> == 8);
static_assert(proto::kOneofMemberName<&m::UserSignature::signature, 2> == "multisig");

}  // namespace
}  // namespace veln::rpc::utils
