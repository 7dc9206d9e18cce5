// SLIP-10 key derivation for Ed25519: the master key of a seed (HMAC-SHA512 keyed with
// "ed25519 seed") and its hardened children. Ed25519 has no non-hardened derivation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/secure_bytes.h"
#include "keys/derivation_path.h"

namespace veln::keys {

// A private key (the 32-byte Ed25519 secret seed) with its 32-byte chain code.
struct ExtendedKey {
  SecureBytes key;
  SecureBytes chain_code;
};

// The key at `path` below the master key of `seed`; nullopt if a level is not hardened.
std::optional<ExtendedKey> Slip10DeriveEd25519(std::span<const std::uint8_t> seed,
                                               const DerivationPath& path);

}  // namespace veln::keys
