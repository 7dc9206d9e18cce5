// Digest: the 32 bytes of a transaction, object or checkpoint digest as the node writes it, a
// Base58 text (Bitcoin alphabet) that must decode to exactly 32 bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/encoding/base58.h"
#include "common/result.h"
#include "types/base/bytes32.h"
#include "types/debug/writer.h"

namespace veln::rpc::types::digest {

class DigestParseError {
 public:
  DigestParseError() = default;
  // The Base58 decoder's own failure; absent when the text decoded but to a length other than 32.
  explicit DigestParseError(Base58Error bs58_error) : bs58_error_(bs58_error) {}

  const std::optional<Base58Error>& bs58_error() const { return bs58_error_; }

  // "Unable to parse Digest (must be Base58 string of length 32)", whatever the cause.
  std::string message() const;
  // `DigestParseError { bs58_error: None }`, or `Some(InvalidCharacter)` / `Some(TooLong)`.
  std::string debug_string() const;

  friend bool operator==(const DigestParseError&, const DigestParseError&) = default;

 private:
  std::optional<Base58Error> bs58_error_;
};

class Digest {
 public:
  static constexpr std::size_t kLength = 32;

  Digest() = default;
  explicit Digest(const veln::types::Bytes32& bytes) : bytes_(bytes) {}

  static Result<Digest, DigestParseError> from_str(std::string_view text);

  const veln::types::Bytes32& bytes() const { return bytes_; }
  std::string to_base58() const;
  void WriteDebug(veln::types::debug::Writer& out) const { out.Raw(to_base58()); }

  friend auto operator<=>(const Digest&, const Digest&) = default;

 private:
  veln::types::Bytes32 bytes_{};
};

}  // namespace veln::rpc::types::digest
