// Encryption of model weights: AES-256 in counter mode under a 32-byte key, with the initial
// counter block of 16 zero bytes counting up as one 128-bit big-endian number. The ciphertext is
// exactly as long as the plaintext: no IV, header, padding or tag is stored, so encryption and
// decryption are the same operation. Keys are revealed on chain later; until then they are secrets
// and are handed out in wiping buffers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/secure_bytes.h"

namespace veln::sdk::crypto_utils {

inline constexpr std::size_t kWeightsKeyBytes = 32;

using WeightsKey = std::span<const std::uint8_t, kWeightsKeyBytes>;

struct EncryptedWeights {
  std::vector<std::uint8_t> ciphertext;
  SecureBytes key;  // the key used: the given one, or 32 fresh random bytes
};

EncryptedWeights EncryptWeights(std::span<const std::uint8_t> plaintext,
                                std::optional<WeightsKey> key);

std::vector<std::uint8_t> DecryptWeights(std::span<const std::uint8_t> ciphertext, WeightsKey key);

}  // namespace veln::sdk::crypto_utils
