#include "types/object/object_id.h"

#include "common/encoding/hex.h"

namespace veln::types {
namespace {

bool HasHexPrefix(std::string_view text) { return text.size() >= 2 && text.substr(0, 2) == "0x"; }

ObjectIDParseError PrefixMissing() {
  return ObjectIDParseError(ObjectIDParseError::Kind::kHexLiteralPrefixMissing);
}

}  // namespace

// The two parsers call each other: from_str tries the general hex decoder (which drops one
// leading "0x") and falls back to from_hex_literal, which requires the prefix and pads the rest to
// 64 digits. Every call of from_hex_literal drops a prefix or pads to 64, so the recursion ends;
// every failure is HexLiteralPrefixMissing.
Result<ObjectID, ObjectIDParseError> ObjectID::from_str(std::string_view text) {
  std::string_view digits = HasHexPrefix(text) ? text.substr(2) : text;
  if (auto bytes = HexDecode(digits); bytes.ok() && bytes->size() == kLength) {
    return ObjectID(ToBytes32(std::span<const std::uint8_t, 32>(bytes->data(), 32)));
  }
  return from_hex_literal(text);
}

Result<ObjectID, ObjectIDParseError> ObjectID::from_hex_literal(std::string_view text) {
  if (!HasHexPrefix(text)) return Err(PrefixMissing());
  std::string_view rest = text.substr(2);
  if (rest.size() >= 2 * kLength) return from_str(rest);
  std::string candidate(2 * kLength - rest.size(), '0');
  candidate += rest;
  return from_str(candidate);
}

std::string ObjectID::to_string() const { return "0x" + HexEncode(bytes_); }

void ObjectID::BcsWrite(bcs::Writer& writer) const {
  if (!writer.Enter("ObjectID")) return;
  VelnAddress(bytes_).BcsWrite(writer);
  writer.Leave();
}

bcs::ReadResult<ObjectID> ObjectID::BcsRead(bcs::Reader& reader) {
  VELN_CHECK(reader.Enter("ObjectID"));
  VELN_TRY(VelnAddress address, VelnAddress::BcsRead(reader));
  reader.Leave();
  return ObjectID(address);
}

}  // namespace veln::types
