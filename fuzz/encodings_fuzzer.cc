// Hex, Base58, Base64 and Bech32 text from outside. A decoder never crashes; what it accepts is its
// encoder's own text of the decoded bytes (in either case for hex and Bech32), and every byte
// string read as text comes back from encode-then-decode unchanged.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/encoding/base58.h"
#include "common/encoding/base64.h"
#include "common/encoding/bech32.h"
#include "common/encoding/hex.h"
#include "fuzz/fuzz_check.h"

namespace {

using veln::fuzz::Check;

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void Hex(std::span<const std::uint8_t> input) {
  const std::string_view text = veln::fuzz::AsText(input);
  if (auto decoded = veln::HexDecode(text); decoded.ok()) {
    Check(veln::HexEncode(*decoded) == Lower(text), "hex: accepted text is the encoding");
  }
  auto back = veln::HexDecode(veln::HexEncode(input));
  Check(back.ok() && SameBytes(*back, input), "hex: bytes round trip");
}

void Base58(std::span<const std::uint8_t> input) {
  const std::string_view text = veln::fuzz::AsText(input);
  if (auto decoded = veln::Base58Decode(text, 200); decoded.ok()) {
    Check(veln::Base58Encode(*decoded) == text, "base58: accepted text is the encoding");
  }
  auto back = veln::Base58Decode(veln::Base58Encode(input));
  Check(back.ok() && SameBytes(*back, input), "base58: bytes round trip");
}

void Base64(std::span<const std::uint8_t> input) {
  const std::string_view text = veln::fuzz::AsText(input);
  if (auto decoded = veln::Base64Decode(text); decoded.ok()) {
    Check(veln::Base64Encode(*decoded) == text, "base64: accepted text is the encoding");
  }
  auto back = veln::Base64Decode(veln::Base64Encode(input));
  Check(back.ok() && SameBytes(*back, input), "base64: bytes round trip");
}

void Bech32(std::span<const std::uint8_t> input) {
  const std::string_view text = veln::fuzz::AsText(input);
  if (auto decoded = veln::Bech32Decode(text); decoded.ok()) {
    auto again = veln::Bech32Encode(decoded->hrp, decoded->data);
    Check(again.ok() && *again == Lower(text), "bech32: accepted text is the encoding");
  }
  // The bytes under a fixed prefix, as long as the text fits the length limit.
  if (auto encoded = veln::Bech32Encode("veln", input); encoded.ok()) {
    auto back = veln::Bech32Decode(*encoded);
    Check(back.ok() && back->hrp == "veln" && SameBytes(back->data, input),
          "bech32: bytes round trip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [choice, rest] = veln::fuzz::Select(data, size, 4);
  switch (choice) {
    case 0: Hex(rest); break;
    case 1: Base58(rest); break;
    case 2: Base64(rest); break;
    case 3: Bech32(rest); break;
    default: break;
  }
  return 0;
}
