// The four back ends over one small sample declaration: BCS both ways, the Python form and the
// debug text, for a struct record, a newtype, a record of unnamed values and an enumeration with a
// unit kind, a newtype kind, a kind of two values and a struct kind.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "types/bcs/decode.h"
#include "types/bcs/encode.h"
#include "types/debug/write.h"
#include "types/form/write.h"

namespace veln::types {
namespace {

using record::Field;

struct Version {
  static constexpr std::string_view kName = "Version";
  static constexpr auto kShape = record::Shape::kTuple;
  static constexpr auto kFields() { return std::tuple{Field("0", &Version::value)}; }
  std::uint64_t value = 0;
  friend bool operator==(const Version&, const Version&) = default;
};

// Two unnamed fields: the Python form gives the pair (1, 2) and the debug text Point(1, 2). BCS
// writes four little-endian bytes for each, with no length in front.
struct Point {
  static constexpr std::string_view kName = "Point";
  static constexpr auto kShape = record::Shape::kTuple;
  static constexpr auto kFields() { return std::tuple{Field("0", &Point::x), Field("1", &Point::y)}; }
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A record with no kShape, so both text forms print its field names. As a kind of Event it is
// called by its own kName.
struct Moved {
  static constexpr std::string_view kName = "Moved";
  static constexpr auto kFields() {
    return std::tuple{Field("to", &Moved::to), Field("note", &Moved::note)};
  }
  Point to;
  std::optional<std::string> note;
  friend bool operator==(const Moved&, const Moved&) = default;
};

// The order of the kinds fixes the BCS index written before each value: Started 0, Versioned 1,
// Renamed 2, Moved 3. Moving or inserting a kind changes the expected bytes and the bound of 4 in
// the index error text.
struct Event : record::Enum<"Event", record::UnitKind<"Started">,
                            record::NewtypeKind<"Versioned", Version>,
                            record::PairKind<"Renamed", std::string, std::string>, Moved> {
  using Enum::Enum;
};

struct Log {
  static constexpr std::string_view kName = "Log";
  static constexpr auto kFields() {
    return std::tuple{Field("events", &Log::events), Field("flag", &Log::flag),
                      Field("counts", &Log::counts), Field("pair", &Log::pair)};
  }
  std::vector<Event> events;
  bool flag = false;
  std::map<std::uint64_t, std::string> counts;
  std::tuple<std::uint8_t, std::string> pair;
  friend bool operator==(const Log&, const Log&) = default;
};

// Three tests spell out this value in full, so a change here must be carried into each expected
// text. The quote and the line break exercise escaping, and note appears once empty and once set.
Log SampleLog() {
  Log log;
  log.events = {Event(record::UnitKind<"Started">{}),
                Event(record::NewtypeKind<"Versioned", Version>{Version{5}}),
                Event(record::PairKind<"Renamed", std::string, std::string>{"a\"b", "c\nd"}),
                Event(Moved{Point{1, 2}, std::nullopt}), Event(Moved{Point{3, 4}, "ok"})};
  log.flag = true;
  // The keys 1 and 256 sort differently as numbers and as little-endian bytes, so BCS puts 256
  // first and the two text forms put 1 first.
  log.counts = {{1, "one"}, {256, "many"}};
  log.pair = {7, "x"};
  return log;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

TEST(RecordBackends, BcsBytesFollowTheDeclaration) {
  auto bytes = bcs::Encode(SampleLog());
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(Hex(*bytes),
            "05"                                   // five events
            "00"                                   // Started
            "01" "0500000000000000"                // Versioned(Version(5))
            "02" "0361" "2262" "0363" "0a64"       // Renamed("a\"b", "c\nd")
            "03" "01000000" "02000000" "00"        // Moved { to: Point(1, 2), note: None }
            "03" "03000000" "04000000" "01" "026f6b"
            "01"                                   // flag
            "02" "0001000000000000" "046d616e79"   // map in key-byte order: 256 (00 01 ..)
            "0100000000000000" "036f6e65"          //   before 1 (01 00 ..)
            "07" "0178");                          // (7, "x")
}

// The sample log read back with its empty map seen as its length byte (maps have no reader).
struct NoMap {
  static constexpr std::string_view kName = "Log";
  static constexpr auto kFields() {
    // BCS holds no field names, so reading count where counts was written works as long as the
    // order and the widths agree.
    return std::tuple{Field("events", &NoMap::events), Field("flag", &NoMap::flag),
                      Field("count", &NoMap::count), Field("pair", &NoMap::pair)};
  }
  std::vector<Event> events;
  bool flag = false;
  std::uint8_t count = 0;  // the empty map's length byte
  std::tuple<std::uint8_t, std::string> pair;
};

TEST(RecordBackends, BcsRoundTrip) {
  Log log = SampleLog();
  // An empty map is the single byte 0x00, which NoMap reads as count before going on to pair.
  log.counts.clear();
  auto bytes = bcs::Encode(log);
  ASSERT_TRUE(bytes.ok());
  auto back = bcs::Decode<NoMap>(*bytes);
  ASSERT_TRUE(back.ok()) << back.error().message();
  EXPECT_EQ(back->events, log.events);
  EXPECT_EQ(back->pair, log.pair);
}

// As an example, 0.5f has the bits 0x3f000000 and so is written 00 00 00 3f.
TEST(RecordBackends, FloatsAreTheirFourLittleEndianBytes) {
  const struct {
    float value;
    const char* hex;
  } cases[] = {{0.5f, "0000003f"}, {-2.0f, "000000c0"}, {0.0f, "00000000"}, {-0.0f, "00000080"}};
  for (const auto& c : cases) {
    auto bytes = bcs::Encode(c.value);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(Hex(*bytes), c.hex);
    auto back = bcs::Decode<float>(*bytes);
    ASSERT_TRUE(back.ok());
    // Comparing bits tells 0.0f from -0.0f, which are equal as floats.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(c.value));
  }
  // A NaN keeps its payload bits both ways.
  const std::vector<std::uint8_t> nan = {0x01, 0x00, 0xc0, 0x7f};
  auto back = bcs::Decode<float>(nan);
  ASSERT_TRUE(back.ok());
  // Bits again, since a NaN does not compare equal even to itself; the input bytes 01 00 c0 7f
  // make 0x7fc00001.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), 0x7fc00001u);
  EXPECT_EQ(Hex(*bcs::Encode(*back)), "0100c07f");
  EXPECT_FALSE(bcs::Decode<float>(std::vector<std::uint8_t>{1, 2, 3}).ok());
}

// A unit kind is a bare string and the other kinds are one-entry dictionaries. The newtype Version
// leaves no trace, so its value shows as a plain 5.
TEST(RecordBackends, PythonForm) {
  EXPECT_EQ(form::ToText(SampleLog()),
            "{'events': ['Started', {'Versioned': 5}, {'Renamed': ('a\"b', 'c\\nd')}, "
            "{'Moved': {'to': (1, 2), 'note': None}}, {'Moved': {'to': (3, 4), 'note': 'ok'}}], "
            "'flag': True, 'counts': {1: 'one', 256: 'many'}, 'pair': (7, 'x')}");
}

// Here the newtype's name stays, as Version(5), a set optional is wrapped in Some, and the double
// quote inside a string is escaped.
TEST(RecordBackends, DebugText) {
  EXPECT_EQ(debug::ToString(SampleLog()),
            "Log { events: [Started, Versioned(Version(5)), Renamed(\"a\\\"b\", \"c\\nd\"), "
            "Moved { to: Point(1, 2), note: None }, Moved { to: Point(3, 4), note: Some(\"ok\") }], "
            "flag: true, counts: {1: \"one\", 256: \"many\"}, pair: (7, \"x\") }");
}

struct Nested {
  static constexpr std::string_view kName = "Nested";
  static constexpr auto kFields() { return std::tuple{Field("inner", &Nested::inner)}; }
  std::vector<Nested> inner;
};

TEST(RecordBackends, WriterRefusesNestingBeyondTheDepthBudget) {
  Nested root;
  Nested* tip = &root;
  // Builds a chain of 501 records, the root and 500 below it. tip stays valid because each list
  // gets one element and is not grown again.
  for (int i = 0; i < 500; ++i) {
    tip->inner.emplace_back();
    tip = &tip->inner.back();
  }
  auto bytes = bcs::Encode(root);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error().message(), "exceeded max container depth while entering: Nested");
  root.inner.front().inner.clear();
  EXPECT_TRUE(bcs::Encode(root).ok());
}

TEST(RecordBackends, ReaderRefusesNestingBeyondTheDepthBudget) {
  // Each level is the record's container and a one-element list: 0x01 per level, 0x00 at the tip.
  std::vector<std::uint8_t> input(500, 0x01);
  input.push_back(0x00);
  auto deep = bcs::Decode<Nested>(input);
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message(), "exceeded max container depth while entering: Nested");
  // With one level gone there are 499 ones and the closing zero, thus 500 records, and this
  // decodes while 501 do not.
  input.erase(input.begin());
  EXPECT_TRUE(bcs::Decode<Nested>(input).ok());
}

struct ReadCase {
  std::vector<std::uint8_t> input;
  std::string error;  // empty: decodes
};

class EventReading : public ::testing::TestWithParam<ReadCase> {};

// The input is read as a list of events, so it starts with the list length, followed by the kind
// index of the first event.
TEST_P(EventReading, ErrorTexts) {
  auto result = bcs::Decode<std::vector<Event>>(GetParam().input);
  if (GetParam().error.empty()) {
    EXPECT_TRUE(result.ok()) << result.error().message();
  } else {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), GetParam().error);
  }
}

// The length cases sit on both sides of the limits. 80 80 80 80 08 is 8 << 28 = 2147483648, one
// more than the longest list; ff ff ff ff 07 is 2147483647, which passes that check and then finds
// no elements. A last byte of 1f after four ff bytes needs 33 bits and does not fit in 32, and 80
// 00 spells zero in two bytes where one is enough. An index of 4 is one past Moved.
INSTANTIATE_TEST_SUITE_P(
    Bcs, EventReading,
    ::testing::Values(
        ReadCase{{}, "unexpected end of input"},
        ReadCase{{0x01, 0x00}, ""},
        ReadCase{{0x01, 0x00, 0x00}, "remaining input"},
        ReadCase{{0x01, 0x04}, "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        ReadCase{{0x01, 0x80, 0x00}, "ULEB128 encoding was not minimal in size"},
        ReadCase{{0x01, 0xff, 0xff, 0xff, 0xff, 0x1f},
                 "ULEB128-encoded integer did not fit in the target size"},
        ReadCase{{0x01, 0xff, 0xff, 0xff, 0xff, 0x80},
                 "ULEB128-encoded integer did not fit in the target size"},
        ReadCase{{0x80, 0x80, 0x80, 0x80, 0x08}, "exceeded max sequence length: 2147483648"},
        ReadCase{{0xff, 0xff, 0xff, 0xff, 0x07}, "unexpected end of input"},
        ReadCase{{0x01, 0x03, 1, 0, 0, 0, 2, 0, 0, 0, 0x02}, "expected option type"},
        ReadCase{{0x01, 0x02, 0x01, 0xff, 0x00}, "malformed utf8"},
        ReadCase{{0x01, 0x02, 0x05, 'a'}, "unexpected end of input"},
        ReadCase{{0x01, 0x01, 0x05, 0, 0, 0}, "unexpected end of input"}));

// A record with a rule of its own: the rule runs once its fields are read, before what follows.
struct Range {
  static constexpr std::string_view kName = "Range";
  static constexpr auto kFields() { return std::tuple{Field("low", &Range::low), Field("high", &Range::high)}; }
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  Status<bcs::Error> BcsValidate() const {
    if (low > high) return Err(bcs::Error("empty range"));
    return {};
  }
};

TEST(RecordBackends, RecordRuleRunsAfterItsFields) {
  EXPECT_TRUE((bcs::Decode<std::vector<Range>>(std::vector<std::uint8_t>{1, 2, 3}).ok()));
  // The first range, 3 to 2, breaks the rule and the second lacks its high byte. Getting the
  // rule's error shows that it ran before the second range was read.
  EXPECT_EQ((bcs::Decode<std::vector<Range>>(std::vector<std::uint8_t>{2, 3, 2, 9})).error().message(),
            "empty range");
  // With high missing the rule has no complete record to test, so the read error comes out.
  EXPECT_EQ((bcs::Decode<std::vector<Range>>(std::vector<std::uint8_t>{1, 3})).error().message(),
            "unexpected end of input");
}

struct Blob {
  static constexpr std::string_view kName = "Blob";
  static constexpr auto kFields() {
    // The adapter changes the Python form of this one field; listed has the same type and stays a
    // list of numbers.
    return std::tuple{Field<form::PythonBytes>("raw", &Blob::raw), Field("listed", &Blob::listed)};
  }
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> listed;
};

TEST(RecordBackends, PythonBytesAdapter) {
  EXPECT_EQ(form::ToText(Blob{{0x61, 0x00}, {0x61, 0x00}}), "{'raw': b'a\\x00', 'listed': [97, 0]}");
}

}  // namespace
}  // namespace veln::types
