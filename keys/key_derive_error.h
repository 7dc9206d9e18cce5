// KeyDeriveError: why a derivation path or a derived key was refused. It stands for the two kinds
// of the chain's error enumeration that key derivation produces, and its debug_string() is the debug
// form of that kind, which callers embed in their own messages:
//   SignatureKeyGenError("Invalid path")
//   UnsupportedFeatureError { error: "key derivation not supported BLS12381" }
// It will be replaced by the chain's error record once that exists; the texts stay the same.
#pragma once

#include <string>

#include "common/text_error.h"

namespace veln::keys {

struct KeyDeriveError {
  enum class Kind { kSignatureKeyGenError, kUnsupportedFeatureError };

  Kind kind;
  std::string text;

  std::string debug_string() const;
  bool operator==(const KeyDeriveError&) const = default;
};

KeyDeriveError SignatureKeyGenError(std::string text);
KeyDeriveError UnsupportedFeatureError(std::string text);

// KeyCreationError: why a new key or the key of a phrase could not be made. Its message() is the
// text the key pair reports: "Invalid word length", "Invalid mnemonic: " with the phrase error's
// debug text, or "Failed to generate keypair: " / "Key derivation failed: " with the derivation
// error's debug text.
using KeyCreationError = TextError<struct KeyCreationErrorTag>;

}  // namespace veln::keys
