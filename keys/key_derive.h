// Key derivation: Ed25519 key pairs from BIP-39 phrases and seeds along SLIP-10 paths, and new
// phrases with their keys. Every key of the library is derived along m/44'/784'/0'/0'/0'.
//
// All functions are synchronous and pure apart from the random entropy of GenerateNewKey. Seeds,
// entropy and intermediate keys are wiped before these functions return; a returned phrase belongs
// to the caller (in a wiping buffer).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "keys/derivation_path.h"
#include "keys/key_derive_error.h"
#include "keys/secret_text.h"
#include "keys/signature_scheme.h"
#include "types/base/address.h"
#include "types/crypto/key_pair.h"

namespace veln::keys {

struct DerivedKey {
  types::VelnAddress address;  // of the public key
  types::VelnKeyPair key_pair;
};

struct GeneratedKey {
  types::VelnAddress address;
  types::VelnKeyPair key_pair;
  SignatureScheme scheme;
  SecureBytes phrase;  // the new phrase: list words joined by single spaces
};

// The key at `path` (the default path when none is given, validated by ValidatePath) below a
// BIP-39 seed.
Result<DerivedKey, KeyDeriveError> DeriveKeyPairFromPath(std::span<const std::uint8_t> seed,
                                                         const std::optional<DerivationPath>& path,
                                                         SignatureScheme scheme);

// A new phrase of the length named by `word_length` ("word12" ... "word24", none = 12 words) from
// fresh entropy, and its key at `path`. Fails with "Invalid word length" for another length text,
// or "Failed to generate keypair: " and the debug text of the derivation error.
Result<GeneratedKey, KeyCreationError> GenerateNewKey(SignatureScheme scheme,
                                                      const std::optional<DerivationPath>& path,
                                                      std::optional<std::string_view> word_length);

// The key of a phrase, along the default path, with the empty passphrase. Fails with
// "Invalid mnemonic: " and the phrase error's debug text (for instance "InvalidWord(3)"), or
// "Key derivation failed: " and the derivation error's debug text.
Result<DerivedKey, KeyCreationError> KeyPairFromMnemonic(std::string_view phrase);

}  // namespace veln::keys
