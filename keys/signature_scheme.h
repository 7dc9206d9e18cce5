// The signature schemes a key-derivation call can be asked for. Only Ed25519 is derivable; the
// other two exist so that a request for them is refused by name.
#pragma once

#include <string_view>

namespace veln::keys {

enum class SignatureScheme { kEd25519, kBls12381, kMultiSig };

// The scheme's debug name: "ED25519", "BLS12381" or "MultiSig".
std::string_view DebugName(SignatureScheme scheme);

}  // namespace veln::keys
