// PeerId: the 32-byte identifier of a network peer. Its text is 64 lowercase hex digits (a
// precision, when given, is the number of bytes printed); its debug text is PeerId(hex digits).
#pragma once

#include <optional>
#include <string>

#include "common/encoding/hex.h"
#include "types/base/bytes32.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"

namespace veln::types {

class PeerId {
 public:
  PeerId() = default;
  explicit PeerId(const Bytes32& bytes) : bytes_(bytes) {}

  const Bytes32& bytes() const { return bytes_; }
  std::string to_string(std::optional<std::size_t> precision = std::nullopt) const {
    std::size_t count = std::min(precision.value_or(bytes_.size()), bytes_.size());
    return HexEncode(std::span<const std::uint8_t>(bytes_.data(), count));
  }

  void WriteForm(form::ValueSink& sink) const { sink.Str(to_string()); }
  void WriteDebug(debug::Writer& out) const { out.Raw("PeerId(").Raw(to_string()).Raw(")"); }

  friend auto operator<=>(const PeerId&, const PeerId&) = default;

 private:
  Bytes32 bytes_{};
};

}  // namespace veln::types
