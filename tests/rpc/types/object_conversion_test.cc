// Owner, object type and object messages into their value types: a complete message converts, and
// each missing or invalid field gives the error naming it.
#include <gtest/gtest.h>

#include "rpc/types/object.h"
#include "tests/rpc/types/fixtures.h"

namespace veln::rpc::types::object {
namespace {

using namespace veln::rpc::types::testing;

// Dereferences the parse result unchecked, so pass only texts known to be valid addresses.
address::Address AddressOf(const std::string& text) { return *address::Address::from_str(text); }

TEST(ObjectTypeText, NamesAreExactAndRoundTrip) {
  for (auto type : {ObjectType::kSystemState, ObjectType::kCoin, ObjectType::kStakedVeln,
                    ObjectType::kTarget}) {
    // Going to text and back must return the same enumerator, which also shows that no two of
    // these types share a text.
    auto parsed = ObjectTypeFromText(ObjectTypeText(type));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, type);
  }
  EXPECT_EQ(ObjectTypeText(ObjectType::kStakedVeln), "StakedVeln");
  // Near misses in letter case, in surrounding spaces, and the empty text: the match neither folds
  // case nor trims.
  for (const char* text : {"coin", "COIN", " Coin", "Coin ", ""}) {
    auto parsed = ObjectTypeFromText(text);
    ASSERT_FALSE(parsed.ok()) << text;
    // The refused text is echoed unchanged, so for "" the message ends right after the colon and
    // space.
    EXPECT_EQ(parsed.error().message(), std::string("Unknown object type: ") + text);
  }
}

TEST(OwnerFromMessage, EachKindReadsOnlyItsOwnField) {
  struct Case {
    const char* name;
    pb::Owner message;
    Owner expected;
  };
  // Fields that belong to another kind are filled with values such as "junk", which would fail if
  // parsed; success shows they are skipped. A shared owner without a version gets version 0 rather
  // than an error.
  const Case cases[] = {
      {"address", AddressOwnerMessage(), Owner{AddressOf(kOwnerText)}},
      {"address ignores version", {.kind = 1, .address = "0x2", .version = 9},
       Owner{AddressOf(kOwnerText)}},
      {"shared", {.kind = 2, .version = 12}, Owner{SharedOwner{12}}},
      {"shared without version", {.kind = 2, .address = "junk"}, Owner{SharedOwner{0}}},
      {"immutable", {.kind = 3, .address = "junk", .version = 1}, Owner{ImmutableOwner{}}},
  };
  for (const Case& c : cases) {
    auto owner = Owner::try_from(c.message);
    // The streamed part is evaluated only when the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(owner.ok()) << c.name << ": " << owner.error().to_string();
    EXPECT_EQ(*owner, c.expected) << c.name;
  }
}

TEST(OwnerFromMessage, UnknownKindsAndBadAddressesAreInvalid) {
  const std::string unknown_kind = Invalid("kind", "unknown OwnerKind");
  struct Case {
    const char* name;
    pb::Owner message;
    std::string error;
  };
  // An absent kind is refused just like an explicit 0. For kind 1 an absent address counts as
  // invalid, not missing, so the reason is FIELD_INVALID.
  const Case cases[] = {
      {"kind absent", {.address = "0x1"}, unknown_kind},
      {"kind 0", {.kind = 0}, unknown_kind},
      {"kind 4", {.kind = 4}, unknown_kind},
      {"kind negative", {.kind = -1}, unknown_kind},
      {"address absent", {.kind = 1}, Invalid("address", kBadAddress)},
      {"address not hex", {.kind = 1, .address = "0xzz"}, Invalid("address", kBadAddress)},
  };
  for (const Case& c : cases) {
    auto owner = Owner::try_from(c.message);
    ASSERT_FALSE(owner.ok()) << c.name;
    EXPECT_EQ(owner.error().to_string(), c.error) << c.name;
  }
  // The absent address is parsed as the empty text.
  auto owner = Owner::try_from({.kind = 1});
  // The description is the same for every bad address; only the debug form carries the parser's
  // own cause, which tells empty input from bad digits.
  EXPECT_NE(owner.error().debug_string().find("Some(EmptyInput)"), std::string::npos)
      << owner.error().debug_string();
}

TEST(ObjectFromMessage, CompleteMessageConverts) {
  auto object = Object::try_from(CompleteObject());
  ASSERT_TRUE(object.ok()) << object.error().to_string();
  EXPECT_EQ(object->object_id, AddressOf(kObjectIdText));
  EXPECT_EQ(object->version, 7u);
  EXPECT_EQ(object->object_type, ObjectType::kCoin);
  EXPECT_EQ(object->owner, Owner{AddressOf(kOwnerText)});
  EXPECT_EQ(object->previous_transaction, *digest::Digest::from_str(kDigestText));
  EXPECT_EQ(object->contents, (std::vector<std::uint8_t>{1, 2, 3}));

  // Dropping the digest must not matter, whereas each field in the table of the next test is
  // required.
  pb::Object without_digest = CompleteObject();
  without_digest.digest.reset();
  EXPECT_TRUE(Object::try_from(without_digest).ok());
}

TEST(ObjectFromMessage, EachRequiredFieldMissingOrInvalidIsNamed) {
  using M = pb::Object;
  // Each case breaks one complete message and gives the full error text. A bad owner kind is
  // reported under "kind", not "owner", because the nested owner error comes through without being
  // wrapped in the outer field's name.
  const BreakCase<M> cases[] = {
      {"object_id absent", [](M& m) { m.object_id.reset(); }, Missing("object_id")},
      {"object_id bad", [](M& m) { m.object_id = "0x1g"; }, Invalid("object_id", kBadAddress)},
      {"version absent", [](M& m) { m.version.reset(); }, Missing("version")},
      {"object_type absent", [](M& m) { m.object_type.reset(); }, Missing("object_type")},
      {"object_type lower case", [](M& m) { m.object_type = "coin"; },
       Invalid("object_type", "Unknown object type: coin")},
      {"owner absent", [](M& m) { m.owner.reset(); }, Missing("owner")},
      {"owner kind bad", [](M& m) { m.owner = pb::Owner{.kind = 7}; },
       Invalid("kind", "unknown OwnerKind")},
      {"previous_transaction absent", [](M& m) { m.previous_transaction.reset(); },
       Missing("previous_transaction")},
      {"previous_transaction 31 bytes",
       [](M& m) { m.previous_transaction = "tVojvhToWjQ8Xvo4UPx2Xz9eRy7auyYMmZBjc2XfN"; },
       Invalid("previous_transaction", kBadDigest)},
      {"contents absent", [](M& m) { m.contents.reset(); }, Missing("contents")},
      {"first failure wins",
       [](M& m) {
         // With both fields gone the error names version, so version is checked before contents
         // and the conversion stops at the first failure. Reordering the checks would change this
         // text.
         m.version.reset();
         m.contents.reset();
       },
       Missing("version")},
  };
  for (const auto& c : cases) {
    // A new message per case keeps one case's damage out of the next.
    M message = CompleteObject();
    c.change(message);
    auto object = Object::try_from(message);
    ASSERT_FALSE(object.ok()) << c.name;
    EXPECT_EQ(object.error().to_string(), c.error) << c.name;
  }
}

TEST(ObjectFromMessage, EmptyContentsAreKept) {
  pb::Object message = CompleteObject();
  // Present but empty differs from absent: this converts to empty contents, while a reset field
  // gives FIELD_MISSING.
  message.contents = proto::Bytes{};
  auto object = Object::try_from(message);
  ASSERT_TRUE(object.ok());
  EXPECT_TRUE(object->contents.empty());
}

}  // namespace
}  // namespace veln::rpc::types::object
