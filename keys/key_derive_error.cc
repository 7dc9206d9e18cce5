#include "keys/key_derive_error.h"

#include <utility>

namespace veln::keys {
namespace {

// Texts here are the library's own fixed messages; quoting escapes what could break the quotes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace

KeyDeriveError SignatureKeyGenError(std::string text) {
  return {KeyDeriveError::Kind::kSignatureKeyGenError, std::move(text)};
}

KeyDeriveError UnsupportedFeatureError(std::string text) {
  return {KeyDeriveError::Kind::kUnsupportedFeatureError, std::move(text)};
}

std::string KeyDeriveError::debug_string() const {
  switch (kind) {
    case Kind::kSignatureKeyGenError:
      return "SignatureKeyGenError(" + Quoted(text) + ")";
    case Kind::kUnsupportedFeatureError:
      return "UnsupportedFeatureError { error: " + Quoted(text) + " }";
  }
  return {};
}

}  // namespace veln::keys
