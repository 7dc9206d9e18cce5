#include "types/base/address.h"

#include <sodium.h>

#include "common/encoding/hex.h"

namespace veln::types {
namespace {

bool HasHexPrefix(std::string_view text) { return text.size() >= 2 && text.substr(0, 2) == "0x"; }

Result<VelnAddress, AccountAddressParseError> DecodeDigits(std::string_view digits) {
  auto bytes = HexDecode(digits);
  if (!bytes.ok() || bytes->size() != VelnAddress::kLength) return Err(AccountAddressParseError{});
  return VelnAddress(ToBytes32(std::span<const std::uint8_t, 32>(bytes->data(), 32)));
}

}  // namespace

Result<VelnAddress, AccountAddressParseError> VelnAddress::from_hex_literal(std::string_view text) {
  if (!HasHexPrefix(text)) return Err(AccountAddressParseError{});
  std::string_view digits = text.substr(2);
  if (digits.size() > 2 * kLength) return Err(AccountAddressParseError{});
  std::string padded(2 * kLength - digits.size(), '0');
  padded += digits;
  return DecodeDigits(padded);
}

Result<VelnAddress, AccountAddressParseError> VelnAddress::from_str(std::string_view text) {
  if (auto literal = from_hex_literal(text); literal.ok()) return literal;
  if (text.size() != 2 * kLength) return Err(AccountAddressParseError{});
  return DecodeDigits(text);
}

VelnAddress VelnAddress::from_ed25519_public_key(std::span<const std::uint8_t, 32> public_key) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kLength);
  const std::uint8_t flag = 0x00;
  crypto_generichash_update(&state, &flag, 1);
  crypto_generichash_update(&state, public_key.data(), public_key.size());
  Bytes32 digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return VelnAddress(digest);
}

std::string VelnAddress::to_hex() const { return HexEncode(bytes_); }

void VelnAddress::BcsWrite(bcs::Writer& writer) const {
  if (!writer.Enter("AccountAddress")) return;
  writer.Raw(bytes_);
  writer.Leave();
}

bcs::ReadResult<VelnAddress> VelnAddress::BcsRead(bcs::Reader& reader) {
  VELN_CHECK(reader.Enter("AccountAddress"));
  VELN_TRY(auto bytes, reader.Raw(kLength));
  reader.Leave();
  return VelnAddress(ToBytes32(std::span<const std::uint8_t, 32>(bytes.data(), 32)));
}

}  // namespace veln::types
