// The URL Standard's own test vectors (urltestdata.json): every entry's serialisation and
// components, or its failure. No entry is skipped: none needs a feature this parser leaves out
// (setters, non-UTF-8 query encodings, URLSearchParams).
#include <gtest/gtest.h>

#include <string>

#include "tests/url/json.h"
#include "tests/url/test_data.h"
#include "url/url.h"

namespace veln::url {
namespace {

using testing::JsonValue;

std::string Text(const JsonValue& entry, std::string_view key) {
  const JsonValue* value = entry.Find(key);
  return value != nullptr && value->string() != nullptr ? *value->string() : std::string();
}

std::string WithPrefix(char prefix, std::optional<std::string_view> part) {
  if (!part || part->empty()) return "";
  return prefix + std::string(*part);
}

Result<Url, ParseError> ParseEntry(const JsonValue& entry) {
  const std::string input = Text(entry, "input");
  const JsonValue* base = entry.Find("base");
  if (base == nullptr || base->is_null()) return Parse(input);
  Result<Url, ParseError> base_url = Parse(*base->string());
  if (!base_url.ok()) return base_url;
  return base_url->Join(input);
}

void ExpectMatches(const JsonValue& entry, const Url& url) {
  EXPECT_EQ(url.href(), Text(entry, "href"));
  EXPECT_EQ(std::string(url.scheme()) + ":", Text(entry, "protocol"));
  EXPECT_EQ(url.username(), Text(entry, "username"));
  EXPECT_EQ(url.password(), Text(entry, "password"));
  EXPECT_EQ(url.host().value_or(""), Text(entry, "hostname"));
  EXPECT_EQ(url.port() ? std::to_string(*url.port()) : "", Text(entry, "port"));
  EXPECT_EQ(url.path(), Text(entry, "pathname"));
  EXPECT_EQ(WithPrefix('?', url.query()), Text(entry, "search"));
  EXPECT_EQ(WithPrefix('#', url.fragment()), Text(entry, "hash"));
}

TEST(WhatwgVectors, EveryEntryMatches) {
  const std::optional<std::string> dir = testing::EnvironmentPath("VELN_TESTDATA");
  if (!dir) GTEST_SKIP() << "VELN_TESTDATA is not set";
  const std::optional<std::string> text = testing::ReadFile(*dir + "/url/urltestdata.json");
  if (!text) GTEST_SKIP() << "no url/urltestdata.json under " << *dir;
  const std::optional<JsonValue> document = testing::ParseJson(*text);
  ASSERT_TRUE(document && document->array());

  int checked = 0;
  for (const JsonValue& entry : *document->array()) {
    if (entry.object() == nullptr) continue;  // comments
    const std::string input = Text(entry, "input");
    SCOPED_TRACE("input " + testing::JsonQuote(input) + " base " +
                 testing::JsonQuote(Text(entry, "base")));
    const Result<Url, ParseError> url = ParseEntry(entry);
    ++checked;
    if (entry.Find("failure") != nullptr) {
      EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
    } else if (!url.ok()) {
      ADD_FAILURE() << "failed with " << Message(url.error());
    } else {
      ExpectMatches(entry, *url);
    }
  }
  EXPECT_GT(checked, 500);
}

}  // namespace
}  // namespace veln::url
