// ObjectID: the 32-byte identifier of an object, also the first 32 bytes of its contents. Its text
// (and debug form) is "0x" and 64 lowercase hex digits. In BCS it is the named newtype ObjectID
// around an AccountAddress: the same 32 raw bytes as an address.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "types/base/address.h"
#include "types/base/bytes32.h"

namespace veln::types {

class ObjectIDParseError {
 public:
  enum class Kind { kHexLiteralPrefixMissing, kTryFromSliceError };

  explicit ObjectIDParseError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  std::string message() const {
    return kind_ == Kind::kHexLiteralPrefixMissing ? "ObjectID hex literal must start with 0x"
                                                   : "Could not convert from bytes slice";
  }
  void WriteDebug(debug::Writer& out) const {
    out.Raw(kind_ == Kind::kHexLiteralPrefixMissing ? "HexLiteralPrefixMissing"
                                                    : "TryFromSliceError");
  }
  friend bool operator==(const ObjectIDParseError&, const ObjectIDParseError&) = default;

 private:
  Kind kind_;
};

class ObjectID {
 public:
  static constexpr std::size_t kLength = 32;

  ObjectID() = default;
  explicit ObjectID(const Bytes32& bytes) : bytes_(bytes) {}
  explicit ObjectID(const VelnAddress& address) : bytes_(address.bytes()) {}

  static Result<ObjectID, ObjectIDParseError> from_str(std::string_view text);
  static Result<ObjectID, ObjectIDParseError> from_hex_literal(std::string_view text);

  const Bytes32& bytes() const { return bytes_; }
  // "0x" and 64 lowercase hex digits.
  std::string to_string() const;

  void BcsWrite(bcs::Writer& writer) const;
  static bcs::ReadResult<ObjectID> BcsRead(bcs::Reader& reader);
  void WriteForm(form::ValueSink& sink) const { sink.Str(to_string()); }
  void WriteDebug(debug::Writer& out) const { out.Raw(to_string()); }

  friend auto operator<=>(const ObjectID&, const ObjectID&) = default;

 private:
  Bytes32 bytes_{};
};

}  // namespace veln::types
