// Escaping of texts, byte strings and floats in debug texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "types/debug/write.h"

namespace veln::types::debug {
namespace {

// The expected text includes the surrounding double quotes.
struct TextCase {
  std::string input;
  std::string expected;
};

class QuotedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(QuotedText, Escapes) {
  std::string out;
  Writer(out).QuotedText(GetParam().input);
  EXPECT_EQ(out, GetParam().expected);
}

// The explicit length 8 keeps the final zero byte, which a plain literal would lose. Printable
// UTF-8 stays as raw bytes, while other characters become their code point in hex: cc 81 is
// written as 301.
INSTANTIATE_TEST_SUITE_P(
    Debug, QuotedText,
    ::testing::Values(
        TextCase{"plain 'single' quotes", "\"plain 'single' quotes\""},
        TextCase{"q\"b\\", "\"q\\\"b\\\\\""},
        TextCase{std::string("t\tr\rn\nz\0", 8), "\"t\\tr\\rn\\nz\\0\""},
        TextCase{"\x01\x7f", "\"\\u{1}\\u{7f}\""},
        TextCase{"caf\xc3\xa9", "\"caf\xc3\xa9\""},                  // é is printable
        TextCase{"e\xcc\x81", "\"e\\u{301}\""},                      // combining acute extends
        TextCase{"\xe2\x80\x8b", "\"\\u{200b}\""},                   // zero-width space: format
        TextCase{"\xc2\xa0", "\"\\u{a0}\""},                         // no-break space: separator
        TextCase{"\xe2\x80\xa8", "\"\\u{2028}\""},                   // line separator
        TextCase{"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""}));     // emoji stays

TEST(ByteStringLiteral, EscapesOutsidePrintableAscii) {
  std::vector<std::uint8_t> bytes = {'a', '"', '\\', 0, '\t', '\n', '\r', 0x7f, 0xff, 0x1f};
  std::string out;
  Writer(out).ByteStringLiteral(bytes);
  EXPECT_EQ(out, "b\"a\\\"\\\\\\0\\t\\n\\r\\x7f\\xff\\x1f\"");
}

// The cases pin both limits of plain notation: 1e15 and 0.0001 are written out, 1e16 and 1.5e-5
// take an exponent. Whole numbers in plain notation keep ".0".
TEST(Floats, ShortestTextWithTheDebugExponentRule) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {{1.0, "1.0"},   {0.5, "0.5"},         {-2.25, "-2.25"},  {0.0, "0.0"},
               {1e30, "1e30"}, {1.5e-5, "1.5e-5"},   {1e15, "1000000000000000.0"},
               {1e16, "1e16"}, {0.0001, "0.0001"}};
  for (const auto& c : cases) {
    std::string out;
    Writer(out).Float(c.value);
    EXPECT_EQ(out, c.expected) << c.value;
  }
  std::string out;
  // The shortest digits must be chosen in single precision; widened to double first, 0.1f would
  // print as 0.10000000149011612.
  Writer(out).Float(0.1f);
  EXPECT_EQ(out, "0.1");
}

}  // namespace
}  // namespace veln::types::debug
