// A small JSON reader for the URL tests (test vectors, the Node oracle's answers). Strings come out
// as UTF-8; an unpaired surrogate escape becomes U+FFFD, as when JavaScript hands such a string to
// a URL parser.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veln::url::testing {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

struct JsonValue {
  std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> data;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  const std::string* string() const { return std::get_if<std::string>(&data); }
  const JsonArray* array() const { return std::get_if<JsonArray>(&data); }
  const JsonObject* object() const { return std::get_if<JsonObject>(&data); }
  // The member `key` of an object, or null when this is not an object or has no such member.
  const JsonValue* Find(std::string_view key) const;
};

// The whole text must be one JSON value; nullopt when it is not.
std::optional<JsonValue> ParseJson(std::string_view text);

// `text` as a JSON string literal (quotes and escapes), for feeding inputs to other programs.
std::string JsonQuote(std::string_view text);

}  // namespace veln::url::testing
