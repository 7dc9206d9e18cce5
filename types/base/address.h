// VelnAddress: a 32-byte account address. Its text is 64 lowercase hex digits without a prefix; it
// parses from a "0x" literal of up to 64 digits (left-padded with zeros) or from exactly 64 bare
// digits. In BCS it is the named newtype AccountAddress around the 32 raw bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "types/base/bytes32.h"
#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"

namespace veln::types {

// The parse failure of an address text; it carries no detail.
struct AccountAddressParseError {
  std::string message() const {
    return "Unable to parse AccountAddress (must be hex string of length 32)";
  }
  friend bool operator==(const AccountAddressParseError&, const AccountAddressParseError&) = default;
};

class VelnAddress {
 public:
  static constexpr std::size_t kLength = 32;

  VelnAddress() = default;
  explicit VelnAddress(const Bytes32& bytes) : bytes_(bytes) {}

  static Result<VelnAddress, AccountAddressParseError> from_hex_literal(std::string_view text);
  static Result<VelnAddress, AccountAddressParseError> from_str(std::string_view text);
  // The address of an Ed25519 public key: Blake2b-256 over the scheme flag 0x00 and the key.
  static VelnAddress from_ed25519_public_key(std::span<const std::uint8_t, 32> public_key);

  const Bytes32& bytes() const { return bytes_; }
  std::string to_hex() const;

  void BcsWrite(bcs::Writer& writer) const;
  static bcs::ReadResult<VelnAddress> BcsRead(bcs::Reader& reader);
  void WriteForm(form::ValueSink& sink) const { sink.Str(to_hex()); }
  void WriteDebug(debug::Writer& out) const { out.Raw(to_hex()); }

  friend auto operator<=>(const VelnAddress&, const VelnAddress&) = default;

 private:
  Bytes32 bytes_{};
};

// Field adapter: an address written into the Python form as "0x" and the 64 digits.
struct HexAccountAddress {
  static void WriteForm(const VelnAddress& address, form::ValueSink& sink) {
    sink.Str("0x" + address.to_hex());
  }
};

}  // namespace veln::types
