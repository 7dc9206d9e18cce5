/*
 * Hashes with a single unkeyed Blake2b call whose output length is taken from the 32-byte digest
 * array, once EnsureSodium has run; the text form encodes that result.
 */
#include "sdk/crypto_utils/commitment.h"

#include <sodium.h>

#include "common/encoding/base58.h"
#include "keys/sodium_ready.h"

namespace veln::sdk::crypto_utils {

Digest32 Commitment(std::span<const std::uint8_t> data) {
  keys::EnsureSodium();
  Digest32 digest;
  crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
  return digest;
}

std::string CommitmentBase58(std::span<const std::uint8_t> data) {
  return Base58Encode(Commitment(data));
}

}  // namespace veln::sdk::crypto_utils
