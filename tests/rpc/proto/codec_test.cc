// Table tests of the wire engine over the sample messages: the bytes each field kind encodes to,
// what decoding accepts and merges, and the exact texts of every decode failure.
#include "rpc/proto/codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/proto/well_known.h"
#include "tests/rpc/proto/sample_messages.h"
#include "tests/support/hex_bytes.h"

namespace veln::rpc::proto::testing {
namespace {

// Runs the codec over tables of hex strings and sample messages, in both directions. Encode rows
// compare the produced bytes and the computed length; decode rows compare the resulting message,
// or the complete error text behind this common prefix. Separate tests cover what a table cannot
// show: the state left after a failed merge, the structured error path, and the nesting limit for
// messages and for skipped groups. Each case decodes into a fresh message, except the one that
// tests merging into an existing one.
constexpr std::string_view kPrefix = "failed to decode Protobuf message: ";

// The hex is lower case with single spaces, since it is compared as text with the output of ToHex.
struct EncodeCase {
  const char* what;
  Sample message;
  const char* hex;
};

TEST(CodecEncode, EachFieldKindWritesItsKeyAndValue) {
  // A key is the field number times 8 plus the wire type, so field 1 as a varint is 08 and field
  // 16 with a length is 130, written 82 01. 300 becomes ac 02: its low seven bits 2c with the
  // continuation bit, then 2. Optional fields are written whenever present, even at zero, whereas
  // an empty list writes nothing. Negative int32 values are sign-extended to 64 bits, which takes
  // ten bytes.
  const std::vector<EncodeCase> cases = {
      {"all absent", Sample{}, ""},
      {"uint64 present zero", Sample{.u64 = 0}, "08 00"},
      {"uint64 300", Sample{.u64 = 300}, "08 ac 02"},
      {"uint32 max", Sample{.u32 = 0xffffffffu}, "10 ff ff ff ff 0f"},
      {"int32 -1 is ten bytes", Sample{.i32 = -1}, "18 ff ff ff ff ff ff ff ff ff 01"},
      {"bool false present", Sample{.flag = false}, "20 00"},
      {"float 1.0", Sample{.f = 1.0f}, "2d 00 00 80 3f"},
      {"empty text present", Sample{.text = ""}, "32 00"},
      {"text", Sample{.text = "hé"}, "32 03 68 c3 a9"},
      {"empty bytes present", Sample{.data = Bytes{}}, "3a 00"},
      {"empty nested message present", Sample{.inner = Inner{}}, "42 00"},
      {"nested message", Sample{.inner = Inner{.a = 1}}, "42 02 08 01"},
      {"repeated uint64 packed", Sample{.numbers = {1, 2, 300}}, "4a 04 01 02 ac 02"},
      {"repeated float packed", Sample{.floats = {1.0f, 2.0f}}, "52 08 00 00 80 3f 00 00 00 40"},
      {"repeated text one key each", Sample{.names = {"a", ""}}, "5a 01 61 5a 00"},
      {"map in key order, key and value always written", Sample{.labels = {{"b", ""}, {"a", "1"}}},
       "62 06 0a 01 61 12 01 31 62 05 0a 01 62 12 00"},
      {"oneof scalar member set to zero", Sample{.choice = std::uint64_t{0}}, "70 00"},
      {"oneof message member empty", Sample{.choice = Inner{}}, "6a 00"},
      {"repeated messages", Sample{.items = {Inner{}, Inner{.s = "x"}}}, "7a 00 7a 03 12 01 78"},
      {"map with message values", Sample{.by_number = {{5, Inner{}}}}, "82 01 04 08 05 12 00"},
      {"fields in ascending number", Sample{.u64 = 1, .text = "", .numbers = {}, .choice = Inner{}},
       "08 01 32 00 6a 00"},
  };
  for (const EncodeCase& c : cases) {
    const ByteSink bytes = Encode(c.message);
    EXPECT_EQ(ToHex(bytes), c.hex) << c.what;
    // The length is computed apart from the encoding, and the two must agree for each row.
    EXPECT_EQ(EncodedLength(c.message), bytes.size()) << c.what;
  }
}

// Fields without presence cannot tell zero from unset, so zero is not written. List elements are
// different: the empty second path still gets its key and a zero length, or the list would come
// back shorter. The one-byte value {0} counts as non-empty although its byte is zero.
TEST(CodecEncode, ImplicitScalarsAreWrittenOnlyWhenNotZero) {
  EXPECT_EQ(ToHex(Encode(Timestamp{})), "");
  EXPECT_EQ(ToHex(Encode(Timestamp{.seconds = -1, .nanos = 0})),
            "08 ff ff ff ff ff ff ff ff ff 01");
  EXPECT_EQ(ToHex(Encode(Any{.type_url = "", .value = {0}})), "12 01 00");
  EXPECT_EQ(ToHex(Encode(FieldMask{.paths = {"a", ""}})), "0a 01 61 0a 00");
}

// The expected message is compared as a whole, so a row also fails if decoding sets a field that
// it should have left absent.
struct DecodeCase {
  const char* what;
  const char* hex;
  Sample expected;
};

// Repeated occurrences follow the field's kind: scalars and texts are replaced, messages are
// merged, lists are appended to, and a map key takes its last value. A oneof merges when the same
// member returns and is replaced when another one arrives.
TEST(CodecDecode, AcceptsAndMergesAsProto3Does) {
  // Oversized varints are cut, not refused: 85 80 80 80 10 is 2^32 + 5 and yields 5 in a uint32.
  // In the last row, fields 100 and 101 are unknown. The 0a 00 inside the nested group would be a
  // wire-type error if it were read as the sample's field 1, so the row also proves that group
  // contents are skipped.
  const std::vector<DecodeCase> cases = {
      {"empty input", "", Sample{}},
      {"uint32 keeps the low 32 bits", "10 85 80 80 80 10", Sample{.u32 = 5}},
      {"int32 from ten bytes", "18 ff ff ff ff ff ff ff ff ff 01", Sample{.i32 = -1}},
      {"int32 keeps the low 32 bits", "18 80 80 80 80 10", Sample{.i32 = 0}},
      {"bool from any non-zero varint", "20 80 01", Sample{.flag = true}},
      {"last scalar wins", "08 01 08 02", Sample{.u64 = 2}},
      {"last text wins", "32 01 61 32 00", Sample{.text = ""}},
      {"last bytes win", "3a 02 01 02 3a 01 03", Sample{.data = Bytes{3}}},
      {"nested message occurring twice merges", "42 02 08 01 42 03 12 01 78",
       Sample{.inner = Inner{.a = 1, .s = "x"}}},
      {"unpacked repeated numbers", "48 01 48 02", Sample{.numbers = {1, 2}}},
      {"packed and unpacked runs append in order", "52 08 00 00 80 3f 00 00 00 40 55 00 00 40 40",
       Sample{.floats = {1.0f, 2.0f, 3.0f}}},
      {"empty packed run", "4a 00", Sample{}},
      {"map kept in key order, repeated key keeps the last value",
       "62 06 0a 01 62 12 01 31 62 06 0a 01 61 12 01 32 62 06 0a 01 62 12 01 33",
       Sample{.labels = {{"a", "2"}, {"b", "3"}}}},
      {"map entry without key or value", "62 00", Sample{.labels = {{"", ""}}}},
      {"map entry with value first and an unknown field", "62 08 12 01 76 18 07 0a 01 6b",
       Sample{.labels = {{"k", "v"}}}},
      {"later different oneof member replaces", "6a 02 08 01 70 05",
       Sample{.choice = std::uint64_t{5}}},
      {"same oneof member merges", "6a 02 08 01 6a 03 12 01 78",
       Sample{.choice = Inner{.a = 1, .s = "x"}}},
      {"oneof message replaces scalar member", "70 05 6a 00", Sample{.choice = Inner{}}},
      {"unknown fields of every wire type are skipped",
       "a0 06 96 01 a1 06 01 02 03 04 05 06 07 08 a2 06 02 ff ff a5 06 01 02 03 04 "
       "a3 06 08 01 ab 06 0a 00 ac 06 a4 06 08 07",
       Sample{.u64 = 7}},
  };
  for (const DecodeCase& c : cases) {
    auto decoded = Decode<Sample>(HexBytes(c.hex));
    // The assertion must stop the test here, because the next line dereferences the result.
    ASSERT_TRUE(decoded.ok()) << c.what << ": " << decoded.error().message();
    EXPECT_EQ(*decoded, c.expected) << c.what;
  }
}

// The text includes the field path, so a row checks where the failure is reported as well as why.
struct FailureCase {
  const char* what;
  const char* hex;
  const char* text;  // after the common prefix
};

// Each enclosing field adds its name as the error travels outwards, which puts the innermost
// first. A bad key belongs to no field of its own message, so 42 01 00 names only Sample.inner.
// Errors in list elements, map entries and oneof members are reported under the field that holds
// them.
TEST(CodecDecode, RefusesMalformedInputWithPathAndText) {
  // Two texts separate the length failures. "buffer underflow" means the input itself ends too
  // early; "delimited length exceeded" means a value ran past its enclosing body although more
  // input follows. A tenth varint byte has room for one bit only, so 02 is refused there. An
  // unclosed group ends in "invalid varint" because the next key is read at the end of the input.
  const std::vector<FailureCase> cases = {
      {"field number 0", "00", "invalid tag value: 0"},
      {"wire type 6", "0e", "invalid wire type value: 6"},
      {"key beyond 32 bits", "80 80 80 80 10", "invalid key value: 4294967296"},
      {"wrong wire type for a varint field", "0a 00",
       "Sample.u64: invalid wire type: LengthDelimited (expected Varint)"},
      {"group wire type for a known field", "0b 0c",
       "Sample.u64: invalid wire type: StartGroup (expected Varint)"},
      {"varint for a float", "28 00",
       "Sample.f: invalid wire type: Varint (expected ThirtyTwoBit)"},
      {"fixed64 for a string", "31 00 00 00 00 00 00 00 00",
       "Sample.text: invalid wire type: SixtyFourBit (expected LengthDelimited)"},
      {"fixed32 for a repeated varint", "4d 00 00 00 00",
       "Sample.numbers: invalid wire type: ThirtyTwoBit (expected Varint)"},
      {"varint for a map", "60 00",
       "Sample.labels: invalid wire type: Varint (expected LengthDelimited)"},
      {"varint for a oneof message member", "68 00",
       "Sample.choice: invalid wire type: Varint (expected LengthDelimited)"},
      {"truncated varint", "08 80", "Sample.u64: invalid varint"},
      {"truncated key", "80", "invalid varint"},
      {"over-long varint", "08 ff ff ff ff ff ff ff ff ff 02", "Sample.u64: invalid varint"},
      {"eleven-byte varint", "08 80 80 80 80 80 80 80 80 80 80 00", "Sample.u64: invalid varint"},
      {"truncated float", "2d 00 00 80", "Sample.f: buffer underflow"},
      {"length beyond the input", "32 05 61 62", "Sample.text: buffer underflow"},
      {"huge length", "3a ff ff ff ff ff ff ff ff 7f", "Sample.data: buffer underflow"},
      {"invalid UTF-8 byte", "32 01 ff",
       "Sample.text: invalid string value: data is not UTF-8 encoded"},
      {"overlong UTF-8", "32 02 c0 80",
       "Sample.text: invalid string value: data is not UTF-8 encoded"},
      {"UTF-8 surrogate", "32 03 ed a0 80",
       "Sample.text: invalid string value: data is not UTF-8 encoded"},
      {"UTF-8 cut short", "32 02 e2 82",
       "Sample.text: invalid string value: data is not UTF-8 encoded"},
      {"invalid UTF-8 in a repeated text", "5a 01 80",
       "Sample.names: invalid string value: data is not UTF-8 encoded"},
      {"invalid UTF-8 in a map value", "62 05 0a 00 12 01 ff",
       "Sample.labels: invalid string value: data is not UTF-8 encoded"},
      {"error inside a nested message names both, innermost first", "42 03 12 01 ff",
       "Inner.s: Sample.inner: invalid string value: data is not UTF-8 encoded"},
      {"key error inside a nested message", "42 01 00", "Sample.inner: invalid tag value: 0"},
      {"nested field running past its body", "42 02 12 03 61 62 63",
       "Sample.inner: delimited length exceeded"},
      {"nested body beyond the input", "42 05 08 01", "Sample.inner: buffer underflow"},
      {"packed run ending inside a value", "52 03 00 00 80 3f",
       "Sample.floats: delimited length exceeded"},
      {"packed run cut by the input", "52 02 00 00", "Sample.floats: buffer underflow"},
      {"packed varint run cut", "4a 01 80", "Sample.numbers: invalid varint"},
      {"error inside a oneof member", "6a 01 00", "Sample.choice: invalid tag value: 0"},
      {"error inside a repeated message", "7a 02 08 80", "Inner.a: Sample.items: invalid varint"},
      {"error inside a map value message", "82 01 04 12 02 08 80",
       "Inner.a: Sample.by_number: invalid varint"},
      {"map entry running past its body", "62 02 0a 03 61 62 63",
       "Sample.labels: delimited length exceeded"},
      {"unknown varint truncated", "a0 06 80", "invalid varint"},
      {"unknown length beyond the input", "a2 06 05 00", "buffer underflow"},
      {"unknown fixed64 truncated", "a1 06 00 00", "buffer underflow"},
      {"end group without start", "a4 06", "unexpected end group tag"},
      {"group closed by another number", "a3 06 ac 06", "unexpected end group tag"},
      {"group never closed", "a3 06 08 01", "invalid varint"},
  };
  for (const FailureCase& c : cases) {
    auto decoded = Decode<Sample>(HexBytes(c.hex));
    ASSERT_FALSE(decoded.ok()) << c.what;
    EXPECT_EQ(decoded.error().message(), std::string(kPrefix) + c.text) << c.what;
  }
}

TEST(CodecDecode, FailedOneofMemberLeavesTheCurrentMember) {
  Sample message{.choice = std::uint64_t{7}};
  // The input switches to the message member, whose two-byte body ends inside a varint. The old
  // value may be replaced only after the new member has decoded, or the 7 would be lost.
  auto status = MergeFrom(message, HexBytes("6a 02 08 80"));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), std::string(kPrefix) + "Inner.a: Sample.choice: invalid varint");
  // Building the expected value with the field's own type compares both which member is held and
  // its value.
  EXPECT_EQ(message.choice, (decltype(message.choice){std::uint64_t{7}}));
}

// Callers can read the path and the reason separately; the joined text with its prefix is made by
// message(). The bytes are those of the nested UTF-8 row in the table above.
TEST(CodecDecode, ErrorPathLists) {
  auto decoded = Decode<Sample>(HexBytes("42 03 12 01 ff"));
  ASSERT_FALSE(decoded.ok());
  const std::vector<DecodePathEntry> expected = {{"Inner", "s"}, {"Sample", "inner"}};
  EXPECT_EQ(decoded.error().path, expected);
  EXPECT_EQ(decoded.error().description, "invalid string value: data is not UTF-8 encoded");
}

// `depth` nested children below the top-level node, each written as key 0x0a and its body.
std::vector<std::uint8_t> NestedNodes(int depth) {
  // Built from the inside out, since a length can be written only once the body behind it is
  // complete. Depth 0 is empty, depth 1 is 0a 00 and depth 2 is 0a 02 0a 00.
  std::vector<std::uint8_t> body;
  for (int i = 0; i < depth; ++i) {
    std::vector<std::uint8_t> outer = {0x0a};
    // A single length byte would not do: after 64 levels the body is 128 bytes long, and its
    // length takes two.
    PutVarint(outer, body.size());
    outer.insert(outer.end(), body.begin(), body.end());
    body = std::move(outer);
  }
  return body;
}

// The top-level node does not count, so exactly kRecursionLimit children below it are accepted,
// and they encode back to the same bytes.
TEST(CodecDecode, RecursionLimitOfOneHundredNestedMessages) {
  auto deepest_allowed = Decode<Node>(NestedNodes(kRecursionLimit));
  ASSERT_TRUE(deepest_allowed.ok()) << deepest_allowed.error().message();
  EXPECT_EQ(Encode(*deepest_allowed), NestedNodes(kRecursionLimit));

  auto too_deep = Decode<Node>(NestedNodes(kRecursionLimit + 1));
  ASSERT_FALSE(too_deep.ok());
  std::string expected(kPrefix);
  // The loop runs to the limit inclusive because the refused child lies one level beyond it, and
  // each children field on the way there adds its name.
  for (int i = 0; i <= kRecursionLimit; ++i) expected += "Node.children: ";
  EXPECT_EQ(too_deep.error().message(), expected + "recursion limit reached");
}

TEST(CodecDecode, DeepInputNeverExhaustsTheStack) {
  // Keys that open a child each, with no body lengths that could hold them: refused at the limit.
  std::vector<std::uint8_t> opens;
  // Each pair 0a 00 is a complete empty child, so these are 100000 siblings at one level. They
  // decode, which shows that the limit counts depth and not the number of messages.
  for (int i = 0; i < 100000; ++i) {
    opens.push_back(0x0a);
    opens.push_back(0x00);
  }
  EXPECT_TRUE(Decode<Node>(opens).ok());
  std::vector<std::uint8_t> groups;
  // Without end keys each group opens inside the one before. Skipping unknown groups must
  // therefore count against the limit too. The error has no path, because an unknown field has no
  // name.
  for (int i = 0; i < 100000; ++i) groups.push_back(0x13);  // unknown field 2, start group
  auto decoded = Decode<Node>(groups);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().message(), std::string(kPrefix) + "recursion limit reached");
  // Correctly sized nesting far beyond the limit must fail as well, before the recursion gets that
  // deep.
  EXPECT_FALSE(Decode<Node>(NestedNodes(5000)).ok());
}

TEST(CodecDecode, NestedGroupsAreSkippedWithinTheLimit) {
  std::vector<std::uint8_t> bytes;
  // Fifty start keys for field 2 are followed by as many end keys 0x14, so each group is closed by
  // its own number and the input ends outside any group.
  for (int i = 0; i < 50; ++i) bytes.push_back(0x13);
  for (int i = 0; i < 50; ++i) bytes.push_back(0x14);
  EXPECT_TRUE(Decode<Node>(bytes).ok());
}

}  // namespace
}  // namespace veln::rpc::proto::testing
