/*
 * Maps a scheme to a string literal, so the returned view stays valid for the whole run.
 */
#include "keys/signature_scheme.h"

namespace veln::keys {

std::string_view DebugName(SignatureScheme scheme) {
  switch (scheme) {
    case SignatureScheme::kEd25519:
      return "ED25519";
    case SignatureScheme::kBls12381:
      return "BLS12381";
    case SignatureScheme::kMultiSig:
      return "MultiSig";
  }
  return "ED25519";
}

}  // namespace veln::keys
