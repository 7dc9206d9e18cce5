// Address: the 32 bytes of an account or object address as the node writes it, parsed from a hex
// text that may be shorter than 64 digits (right-aligned, zero-padded) and may carry "0x".
//
//   hex_address_bytes("0x1") gives 31 zero bytes and then 0x01.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.h"
#include "types/base/bytes32.h"
#include "types/debug/writer.h"

namespace veln::rpc::types::address {

// Why a text is not a hex address.
struct EmptyInput {
  friend bool operator==(const EmptyInput&, const EmptyInput&) = default;
};
struct InputTooLong {
  std::size_t length;  // the number of characters after the "0x" prefix
  friend bool operator==(const InputTooLong&, const InputTooLong&) = default;
};
struct InvalidHexCharacter {
  char32_t character;  // the offending Unicode character (U+FFFD for bytes that are not UTF-8)
  friend bool operator==(const InvalidHexCharacter&, const InvalidHexCharacter&) = default;
};
using HexError = std::variant<EmptyInput, InputTooLong, InvalidHexCharacter>;

class AddressParseError {
 public:
  AddressParseError() = default;
  explicit AddressParseError(HexError hex_error) : hex_error_(hex_error) {}

  const std::optional<HexError>& hex_error() const { return hex_error_; }

  // "Unable to parse Address (must be hex string of length 32)", whatever the cause.
  std::string message() const;
  // `AddressParseError { hex_error: Some(InputTooLong(65)) }`; the character of
  // InvalidHexCharacter is shown in single quotes.
  std::string debug_string() const;

  friend bool operator==(const AddressParseError&, const AddressParseError&) = default;

 private:
  std::optional<HexError> hex_error_;
};

// The 32 bytes of a hex address text (see the rules in address.cc).
Result<veln::types::Bytes32, AddressParseError> hex_address_bytes(std::string_view text);

class Address {
 public:
  static constexpr std::size_t kLength = 32;

  Address() = default;
  explicit Address(const veln::types::Bytes32& bytes) : bytes_(bytes) {}

  static Result<Address, AddressParseError> from_str(std::string_view text);

  const veln::types::Bytes32& bytes() const { return bytes_; }
  // "0x" and 64 lowercase hex digits.
  std::string to_string() const;
  void WriteDebug(veln::types::debug::Writer& out) const { out.Raw(to_string()); }

  friend auto operator<=>(const Address&, const Address&) = default;

 private:
  veln::types::Bytes32 bytes_{};
};

}  // namespace veln::rpc::types::address
