// Commitments of the model market: the unkeyed Blake2b digest with a 32-byte output (Blake2b-256,
// not a truncated Blake2b-512) of a byte string. Weights, embeddings and decryption keys are
// committed to this way, and the same digest serves as the checksum of weights and data; its text
// is Base58 with the Bitcoin alphabet.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace veln::sdk::crypto_utils {

using Digest32 = std::array<std::uint8_t, 32>;

Digest32 Commitment(std::span<const std::uint8_t> data);

// The Base58 text of Commitment(data), at most 44 characters.
std::string CommitmentBase58(std::span<const std::uint8_t> data);

}  // namespace veln::sdk::crypto_utils
