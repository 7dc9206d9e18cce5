/*
 * Parses JSON by recursive descent in one pass over a string view. Reader's methods share the
 * cursor pos_: a method that succeeds leaves it just past what it read, and a syntax error comes
 * back as nullopt, which callers pass straight up. Value picks the method to run from the first
 * character, and Array and Object call Value again for their contents. JsonQuote goes the other
 * way and writes a literal that this reader can read back.
 */
#include "tests/url/json.h"

#include <cstdio>
#include <cstdlib>

namespace veln::url::testing {
namespace {

// Picks one to four bytes by the size of cp; 0xFC, for example, becomes C3 BC. It does not check
// for surrogates or values above 0x10FFFF, but UnicodeEscape yields neither.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class Reader {
 public:
  // Keeps a view, so the text must outlive the reader. Parsed values own their strings and do not
  // depend on it.
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    std::optional<JsonValue> value = Value();
    SkipSpace();
    // Anything but whitespace after the value is an error, so "1 2" is refused.
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  bool Consume(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool ConsumeWord(std::string_view word) {
    // substr throws when pos_ is past the end, so callers must check the position first, as Value
    // does.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value() {
    SkipSpace();
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    if (c == '"') {
      std::optional<std::string> s = String();
      if (!s) return std::nullopt;
      return JsonValue{std::move(*s)};
    }
    if (c == '[') return Array();
    if (c == '{') return Object();
    if (ConsumeWord("null")) return JsonValue{nullptr};
    if (ConsumeWord("true")) return JsonValue{true};
    if (ConsumeWord("false")) return JsonValue{false};
    return Number();
  }

  std::optional<JsonValue> Number() {
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    const std::string rest(text_.substr(pos_, 64));
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    // Also the end of the road for characters that start no value, such as the ']' that Value
    // meets after the comma in "[1,]".
    if (end == rest.c_str()) return std::nullopt;
    pos_ += static_cast<std::size_t>(end - rest.c_str());
    return JsonValue{value};
  }

  std::optional<JsonValue> Array() {
    ++pos_;
    JsonArray items;
    if (Consume(']')) return JsonValue{std::move(items)};
    do {
      std::optional<JsonValue> item = Value();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    } while (Consume(','));
    if (!Consume(']')) return std::nullopt;
    return JsonValue{std::move(items)};
  }

  std::optional<JsonValue> Object() {
    ++pos_;
    JsonObject members;
    if (Consume('}')) return JsonValue{std::move(members)};
    do {
      // String expects the quote right at the cursor and skips no whitespace itself.
      SkipSpace();
      std::optional<std::string> key = String();
      if (!key || !Consume(':')) return std::nullopt;
      std::optional<JsonValue> value = Value();
      if (!value) return std::nullopt;
      // A repeated key keeps its last value: {"a":1,"a":2} gives 2.
      members.insert_or_assign(std::move(*key), std::move(*value));
    } while (Consume(','));
    if (!Consume('}')) return std::nullopt;
    return JsonValue{std::move(members)};
  }

  std::optional<char32_t> Hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= c - '0';
      else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
      else return std::nullopt;
    }
    return value;
  }

  // After "\u": one escape, or a surrogate pair of two.
  std::optional<char32_t> UnicodeEscape() {
    std::optional<char32_t> unit = Hex4();
    if (!unit) return std::nullopt;
    if (*unit < 0xD800 || *unit > 0xDFFF) return unit;
    // A low surrogate that comes first, or a high one with no escape after it, has no partner and
    // is replaced.
    if (*unit >= 0xDC00 || text_.substr(pos_, 2) != "\\u") return 0xFFFD;
    const std::size_t saved = pos_;
    pos_ += 2;
    std::optional<char32_t> low = Hex4();
    if (!low) return std::nullopt;
    if (*low < 0xDC00 || *low > 0xDFFF) {
      pos_ = saved;  // the second escape stands on its own
      return 0xFFFD;
    }
    // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
  }

  std::optional<std::string> String() {
    if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
    ++pos_;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        // Bytes outside escapes are copied as they are, so UTF-8 in the text passes through
        // unchanged.
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::optional<char32_t> cp = UnicodeEscape();
          if (!cp) return std::nullopt;
          AppendUtf8(out, *cp);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
  const JsonObject* members = object();
  if (members == nullptr) return nullptr;
  // The map's transparent comparator lets a string_view be looked up without building a string.
  const auto it = members->find(key);
  return it == members->end() ? nullptr : &it->second;
}

std::optional<JsonValue> ParseJson(std::string_view text) { return Reader(text).Document(); }

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
    // control characters below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // An escape takes six characters and the terminator, so eight bytes are enough.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace veln::url::testing
