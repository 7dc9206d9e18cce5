// Sample SystemState messages as the node sends them: a complete state in which every field of
// every message is present (so each test can take one away), and the values it is made of.
#pragma once

#include <cstdint>
#include <string>

#include "rpc/proto/veln/system_state.h"

namespace veln::rpc::utils::testing {

// 64 hex digits of 32 bytes filled with `byte`.
std::string Hex64(std::uint8_t byte);
proto::Bytes Filled(std::size_t size, std::uint8_t byte);
// Valid compressed BLS12-381 points: the generators of G2 (a key) and of G1 (a signature).
proto::Bytes BlsKeyBytes();
proto::Bytes BlsSignatureBytes();

// Pool `0x{id}..` with two exchange rates and both epochs.
proto::veln::StakingPool FullPool(std::uint8_t id);
// All 22 fields, addresses and keys derived from `seed`.
proto::veln::Validator FullValidator(std::uint8_t seed);
// The url (not yet normalised) and the metadata.
proto::veln::Manifest FullManifest();
proto::veln::PendingModelUpdate FullPendingUpdate();
// Revealed (decryption key, two-value embedding) with a pending update.
proto::veln::Model FullModel(std::uint8_t seed);
// All 29 parameters.
proto::veln::SystemParameters FullParameters();
proto::veln::ModelRegistry FullRegistry();
proto::veln::TargetState FullTargetState();
// Every field present, including the submission report records the conversion does not read
// (they hold a text that is no address).
proto::veln::SystemState FullState();

}  // namespace veln::rpc::utils::testing
