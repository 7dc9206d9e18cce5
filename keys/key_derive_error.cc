/*
 * Builds the two kinds of derivation error and renders them: the factories fix the kind and take
 * over the message, and debug_string wraps the quoted message in the form belonging to that kind.
 */
#include "keys/key_derive_error.h"

#include <utility>

#include "common/encoding/debug_escape.h"

namespace veln::keys {
namespace {

std::string Quoted(const std::string& text) {
  std::string out;
  AppendQuotedText(out, text);
  return out;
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
  // Reached only when kind holds a value outside the enumeration.
  return {};
}

}  // namespace veln::keys
