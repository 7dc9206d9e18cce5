// Objects: coin balances, contents after the ID, object sets, digests and references, the Python
// and debug forms, and the refusal of contents shorter than the ID.
#include <gtest/gtest.h>

#include <vector>

#include "tests/types/sample_transactions.h"
#include "types/bcs/decode.h"
#include "types/bcs/encode.h"
#include "types/debug/write.h"
#include "types/form/write.h"
#include "types/object/object.h"
#include "types/object/object_set.h"

namespace veln::types {
namespace {

using testing::Address;
using testing::Id;
using testing::Ref;
using testing::ToHex;

// The digest is 32 zero bytes, seen below as 32 ones in Base58 and 64 zeros in hex.
TransactionDigest Previous() { return TransactionDigest(Bytes32{}); }

// The rest is only what follows the ID: new_with_id puts the 32 ID bytes in front of it. By
// default the object is immutable, at version 1, with an ID of repeated 0x01 bytes.
Object Make(ObjectType type, std::vector<std::uint8_t> rest, Owner owner = ImmutableOwner{},
            std::uint64_t version = 1, std::uint8_t id = 0x01) {
  return Object::create(ObjectData::new_with_id(Id(id), std::move(type), Version{version}, rest),
                        std::move(owner), Previous());
}

struct CoinCase {
  const char* name;
  ObjectType type;
  std::vector<std::uint8_t> rest;
  std::optional<std::uint64_t> balance;
};

// A balance exists only for the coin type with exactly eight bytes after the ID, read as
// little-endian: 5 and seven zeros give 5. Seven or nine bytes give no balance instead of a padded
// or cut number. Another type gives none even when its bytes would fit. UINT64_MAX is an ordinary
// balance, not a mark for a missing one.
TEST(Objects, CoinBalance) {
  const std::vector<std::uint8_t> five = {5, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> nine = five;
  nine.push_back(0);
  for (const CoinCase& c : std::vector<CoinCase>{
           {"coin of 5", CoinType{}, five, 5},
           {"one byte too many", CoinType{}, nine, std::nullopt},
           {"one byte short", CoinType{}, {5, 0, 0, 0, 0, 0, 0}, std::nullopt},
           {"no balance bytes", CoinType{}, {}, std::nullopt},
           {"staked object", StakedVelnType{}, five, std::nullopt},
           {"largest balance", CoinType{}, std::vector<std::uint8_t>(8, 0xFF), UINT64_MAX}}) {
    EXPECT_EQ(Make(c.type, c.rest).as_coin(), c.balance) << c.name;
  }
}

TEST(Objects, ContentsFollowTheId) {
  const Object object = Make(CoinType{}, {});
  EXPECT_TRUE(object->data.contents().empty());
  // The full contents still hold the 32 ID bytes when nothing follows them, and the object's ID is
  // available from there.
  EXPECT_EQ(object->data.all_contents().size(), 32u);
  EXPECT_EQ(object->id(), Id(0x01));
}

TEST(Objects, ObjectSetKeysByIdAndVersion) {
  ObjectSet set;
  set.insert(Make(CoinType{}, {1}, ImmutableOwner{}, 2));
  // Same ID and version as the insert before it, so this object takes its place and the set stays
  // at two entries.
  set.insert(Make(CoinType{}, {2}, ImmutableOwner{}, 2));
  set.insert(Make(CoinType{}, {3}, ImmutableOwner{}, 1));
  // The check must stop the test on failure, because the lines below dereference the first and
  // second entries.
  ASSERT_EQ(set.size(), 2u);
  auto first = set.begin();
  // Entries are ordered by version within an ID, so version 1 comes first although it was inserted
  // last.
  EXPECT_EQ(first->first.second, Version{1});
  EXPECT_EQ((*std::next(first)->second).data.contents()[0], 2);  // the second insert replaced
  EXPECT_NE(set.get(Id(0x01), Version{2}), nullptr);
  EXPECT_EQ(set.get(Id(0x01), Version{3}), nullptr);
}

TEST(Objects, DigestCoversTheOwnerAndMatchesTheReference) {
  const Object immutable = Make(CoinType{}, {}, ImmutableOwner{});
  const Object shared = Make(CoinType{}, {}, SharedOwner{Version{1}});
  // The two objects differ only in their owner, so a digest over the data alone would make them
  // equal.
  EXPECT_NE(immutable->digest(), shared->digest());
  const ObjectRef ref = immutable->compute_object_reference();
  EXPECT_EQ(std::get<0>(ref), Id(0x01));
  EXPECT_EQ(std::get<1>(ref), Version{1});
  EXPECT_EQ(std::get<2>(ref), immutable->digest());
  // The digest is the hash of the BCS bytes together with the type name "Object". A change to that
  // name or to the layout changes every object digest.
  EXPECT_EQ(immutable->digest().bytes(), bcs::HashWithTypeName("Object", *immutable).value());
}

TEST(Objects, BcsLayout) {
  const Object object = Make(CoinType{}, {7}, AddressOwner{Address(0xAA)}, 3);
  // The type tag 01 and version 3 as eight little-endian bytes come first. The contents have
  // length 0x21 (33), which counts the 32 ID bytes and the one byte 07. Owner tag 00 precedes the
  // address, which has no length, whereas the digest has its length 0x20 in front.
  EXPECT_EQ(ToHex(bcs::Encode(object).value()),
            "01" "0300000000000000" "21" + ToHex(Id(0x01).bytes()) + "07" "00" +
                ToHex(Address(0xAA).bytes()) + "20" + std::string(64, '0'));
}

TEST(Objects, ShortContentsAreRefusedWhenRead) {
  // Type Coin, version 1, 31 content bytes, immutable, a zero digest.
  std::vector<std::uint8_t> bytes = {1, 1, 0, 0, 0, 0, 0, 0, 0, 31};
  bytes.resize(bytes.size() + 31, 0x01);
  bytes.push_back(2);
  bytes.push_back(32);
  bytes.resize(bytes.size() + 32, 0);
  auto read = bcs::Decode<Object>(bytes);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message(), "object contents shorter than the 32-byte object ID");
}

TEST(Objects, PythonForm) {
  const Object object = Make(CoinType{}, {5}, AddressOwner{Address(0xAB)}, 9);
  // The contents are written as a Python bytes literal with the ID included: 32 times \x01 and
  // then \x05. The address of the owner has no 0x prefix, unlike the object ID in the reference
  // below.
  EXPECT_EQ(form::ToText(object),
            "{'data': {'object_type': 'Coin', 'version': 9, 'contents': b'" +
                [] {
                  std::string out;
                  for (int i = 0; i < 32; ++i) out += "\\x01";
                  return out;
                }() + "\\x05'}, 'owner': {'AddressOwner': '" + ToHex(Address(0xAB).bytes()) +
                "'}, 'previous_transaction': '11111111111111111111111111111111'}");
  EXPECT_EQ(form::ToText(Owner(ImmutableOwner{})), "'Immutable'");
  EXPECT_EQ(form::ToText(Owner(SharedOwner{Version{4}})),
            "{'Shared': {'initial_shared_version': 4}}");
  EXPECT_EQ(form::ToText(Ref(0x01, 2, 0x00)),
            "('0x" + ToHex(Id(0x01).bytes()) + "', 2, '11111111111111111111111111111111')");
}

TEST(Objects, DebugForms) {
  // The debug text wraps a version in its type name, whereas the Python form writes the plain
  // number, as in the 'version': 9 above.
  EXPECT_EQ(debug::ToString(Version{12}), "Version(12)");
  EXPECT_EQ(ObjectType(StakedVelnType{}).name(), "StakedVeln");
  EXPECT_EQ(debug::ToString(ObjectType(TargetType{})), "Target");
  // A reference keeps its tuple shape, and each part uses its own debug text: the prefixed ID, the
  // wrapped version and the "o#" digest.
  EXPECT_EQ(debug::ToString(Ref(0x01, 2, 0x00)),
            "(0x" + ToHex(Id(0x01).bytes()) + ", Version(2), o#11111111111111111111111111111111)");
}

}  // namespace
}  // namespace veln::types
