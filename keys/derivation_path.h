// Derivation paths: a list of 32-bit child numbers, the top bit (kHardened) marking a hardened
// level. The text form is "m" followed by "/index" per level, a hardened level written "index'".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "keys/key_derive_error.h"
#include "keys/signature_scheme.h"

namespace veln::keys {

using DerivationPath = std::vector<std::uint32_t>;

inline constexpr std::uint32_t kHardened = 0x80000000;
inline constexpr std::uint32_t kPurpose = 44;
inline constexpr std::uint32_t kCoinType = 784;

// "m/44'/784'/0'/0'/0'": the path every key of the library is derived along.
std::string DefaultPathText();

// The path of a text in the form above (indices below 2^31, decimal); nullopt otherwise.
std::optional<DerivationPath> ParseDerivationPath(std::string_view text);

// The path to derive along: the default path when none is given, otherwise the given one if it has
// five hardened levels starting 44', 784'. Refuses every scheme but Ed25519.
Result<DerivationPath, KeyDeriveError> ValidatePath(SignatureScheme scheme,
                                                    const std::optional<DerivationPath>& path);

// The refusal of a scheme other than Ed25519, shared by every derivation entry point.
Status<KeyDeriveError> CheckDerivableScheme(SignatureScheme scheme);

}  // namespace veln::keys
