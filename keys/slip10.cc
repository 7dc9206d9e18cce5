/*
 * Walks from the master key of a seed down a path with one HMAC-SHA512 per level. The two halves
 * of each output become the inputs of the next: the chain code keys the HMAC and the key goes into
 * its data.
 */
#include "keys/slip10.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string_view>

#include "keys/internal_failure.h"
#include "keys/secret_text.h"

namespace veln::keys {
namespace {

constexpr std::size_t kHalf = 32;

// Splits HMAC-SHA512(key, data) into the child key (left half) and chain code (right half).
ExtendedKey HmacSplit(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  // Sized for OpenSSL's largest digest; the length check below then insists on exactly 64 bytes,
  // so both halves are full.
  SecureBytes mac(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()), data.data(), data.size(),
           mac.data(), &length) == nullptr ||
      length != 2 * kHalf) {
    InternalFailure("HMAC-SHA512 failed");
  }
  return {SecureBytes(mac.begin(), mac.begin() + kHalf),
          SecureBytes(mac.begin() + kHalf, mac.begin() + 2 * kHalf)};
}

// data = 0x00 || parent key || child number (big-endian), keyed with the parent chain code.
ExtendedKey HardenedChild(const ExtendedKey& parent, std::uint32_t child) {
  SecureBytes data;
  // All 37 bytes are reserved at once, so the appends do not reallocate and copy the parent key
  // again.
  data.reserve(1 + kHalf + 4);
  data.push_back(0x00);
  data.insert(data.end(), parent.key.begin(), parent.key.end());
  // Level 44' is 0x8000002C and is appended as 80 00 00 2C.
  for (const int shift : {24, 16, 8, 0}) data.push_back(static_cast<std::uint8_t>(child >> shift));
  return HmacSplit(parent.chain_code, data);
}

}  // namespace

std::optional<ExtendedKey> Slip10DeriveEd25519(std::span<const std::uint8_t> seed,
                                               const DerivationPath& path) {
  static constexpr std::string_view kCurveKey = "ed25519 seed";
  ExtendedKey key = HmacSplit(AsBytes(kCurveKey), seed);
  for (const std::uint32_t child : path) {
    // Checked level by level, so the levels before a non-hardened one have already been derived.
    // An empty path yields the master key itself.
    if ((child & kHardened) == 0) return std::nullopt;
    key = HardenedChild(key, child);
  }
  return key;
}

}  // namespace veln::keys
