// The other BCS and byte readers of outside input: user signatures (single and multisig BCS) and
// key pairs (flagged bytes and their Bech32 text). No crash; an accepted signature is its bytes,
// and an accepted key pair writes the Bech32 text of the bytes it came from.
#include <algorithm>

#include "common/encoding/bech32.h"
#include "fuzz/fuzz_check.h"
#include "types/multisig/generic_signature.h"
#include "types/crypto/key_pair.h"

namespace {

using veln::fuzz::Check;

void Signature(std::span<const std::uint8_t> input) {
  auto signature = veln::types::GenericSignature::from_bytes(input);
  if (!signature.ok()) return;
  auto bytes = signature->as_bytes();
  Check(std::equal(bytes.begin(), bytes.end(), input.begin(), input.end()),
        "signature: accepted bytes are its bytes");
}

void KeyPairBytes(std::span<const std::uint8_t> input) {
  auto pair = veln::types::VelnKeyPair::from_bytes(input);
  if (!pair.ok()) return;
  auto text = pair->encode();
  Check(text.ok(), "key pair: encodes");
  auto decoded = veln::Bech32Decode(*text);
  Check(decoded.ok() && std::equal(decoded->data.begin(), decoded->data.end(), input.begin(),
                                   input.end()),
        "key pair: its text holds the bytes it came from");
}

void KeyPairText(std::span<const std::uint8_t> input) {
  auto pair = veln::types::VelnKeyPair::decode(veln::fuzz::AsText(input));
  if (!pair.ok()) return;
  auto text = pair->encode();
  Check(text.ok() && veln::types::VelnKeyPair::decode(*text).ok(), "key pair: text reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [choice, rest] = veln::fuzz::Select(data, size, 3);
  switch (choice) {
    case 0: Signature(rest); break;
    case 1: KeyPairBytes(rest); break;
    case 2: KeyPairText(rest); break;
    default: break;
  }
  return 0;
}
