// Sample values of every transaction kind, the same values transaction_oracle.py encodes on its
// own, for the tests of encoding, digests, signing and decoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/transaction/transaction_data.h"

namespace veln::types::testing {

VelnAddress Address(std::uint8_t byte);
ObjectID Id(std::uint8_t byte);
ObjectRef Ref(std::uint8_t id_byte, std::uint64_t version, std::uint8_t digest_byte);
VelnTensor Tensor(std::vector<float> values);
Manifest SampleManifest();

// The sample kind with BCS tag `tag` (0 to 26).
TransactionKind SampleKind(std::size_t tag);
// The sample kind sent by the address 0x44.., paying gas with the coin (0x55.., 7, 0x66..).
TransactionData SampleTransaction(std::size_t tag);

std::vector<std::uint8_t> FromHex(const std::string& hex);
std::string ToHex(std::span<const std::uint8_t> bytes);

}  // namespace veln::types::testing
