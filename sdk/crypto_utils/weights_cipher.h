// Encryption of model weights: AES-256 in counter mode under a 32-byte key, with the initial
// counter block of 16 zero bytes counting up as one 128-bit big-endian number. The ciphertext is
// exactly as long as the plaintext: no IV, header, padding or tag is stored, so encryption and
// decryption are the same operation. Keys are revealed on chain later; until then they are secrets
// and are handed out in wiping buffers.
//
// Block i of the keystream depends on the key and i alone, so large inputs are split at block
// boundaries and their parts run on several CPUs at once; every split gives the same bytes.
#pragma once

#include <cstddef>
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

// 32 fresh random bytes.
SecureBytes NewWeightsKey();

// Writes `input` XOR the keystream of `key` into `output`, which has the size of `input`: `input`
// itself, or memory that is written once, whole (a large one is given huge pages, see
// huge_pages.h). Inputs of a few MiB and more are split over the CPUs this thread may run on, at
// most a bounded number.
void ApplyWeightsKeystream(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                           WeightsKey key);

// The same in exactly `parts` parts (at least 1; more parts than blocks leave the rest idle).
void ApplyWeightsKeystreamInParts(std::span<const std::uint8_t> input,
                                  std::span<std::uint8_t> output, WeightsKey key,
                                  std::size_t parts);

EncryptedWeights EncryptWeights(std::span<const std::uint8_t> plaintext,
                                std::optional<WeightsKey> key);

std::vector<std::uint8_t> DecryptWeights(std::span<const std::uint8_t> ciphertext, WeightsKey key);

}  // namespace veln::sdk::crypto_utils
