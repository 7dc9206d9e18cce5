// The Ed25519 keys of a validator's network identity: the protocol key and the network key, 32
// bytes each. Their Python form is the Base64 of the bytes, their debug text Name(Base64).
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/encoding/base64.h"
#include "common/result.h"
#include "types/crypto/crypto_error.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"
#include "types/record/fixed_string.h"

namespace veln::types {

template <record::FixedString Name>
class ValidatorEd25519Key {
 public:
  using Bytes = std::array<std::uint8_t, 32>;

  ValidatorEd25519Key() = default;
  explicit ValidatorEd25519Key(const Bytes& bytes) : bytes_(bytes) {}
  // Exactly 32 bytes; any other length is the signature library's invalid-input error. The point
  // itself is not decoded: the client never verifies with these keys, it only carries them.
  static Result<ValidatorEd25519Key, CryptoError> from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != Bytes().size()) return Err(CryptoError::InvalidInput());
    Bytes copy{};
    std::copy(bytes.begin(), bytes.end(), copy.begin());
    return ValidatorEd25519Key(copy);
  }

  const Bytes& bytes() const { return bytes_; }

  void WriteForm(form::ValueSink& sink) const { sink.Str(Base64Encode(bytes_)); }
  void WriteDebug(debug::Writer& out) const {
    out.Raw(Name.view()).Raw("(").Raw(Base64Encode(bytes_)).Raw(")");
  }

  friend auto operator<=>(const ValidatorEd25519Key&, const ValidatorEd25519Key&) = default;

 private:
  Bytes bytes_{};
};

using ProtocolPublicKey = ValidatorEd25519Key<"ProtocolPublicKey">;
using NetworkPublicKey = ValidatorEd25519Key<"NetworkPublicKey">;

}  // namespace veln::types
