/*
 * Builds and takes apart object contents, where the ID comes first and the type's own data after
 * it. new_with_id joins the two, id() and contents() split them again, and BcsValidate checks the
 * length both rely on. Object passes encoding, form and debug output to the record it shares, so
 * the handle leaves no trace in them.
 */
#include "types/object/object.h"

#include <algorithm>

#include "types/bcs/decode.h"
#include "types/bcs/encode.h"
#include "types/debug/write.h"

namespace veln::types {

std::string_view ObjectType::name() const {
  return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::kName; }, value);
}

ObjectData ObjectData::new_with_id(const ObjectID& id, ObjectType object_type, Version version,
                                   std::span<const std::uint8_t> rest) {
  ObjectData data;
  data.object_type_ = std::move(object_type);
  data.version_ = version;
  // assign replaces the 32 zero bytes set by the default constructor; appending would leave them
  // in front of the ID.
  data.contents_.assign(id.bytes().begin(), id.bytes().end());
  data.contents_.insert(data.contents_.end(), rest.begin(), rest.end());
  return data;
}

ObjectID ObjectData::id() const {
  return ObjectID(ToBytes32(std::span<const std::uint8_t, 32>(contents_.data(), ObjectID::kLength)));
}

std::span<const std::uint8_t> ObjectData::contents() const {
  return std::span<const std::uint8_t>(contents_).subspan(ObjectID::kLength);
}

Status<bcs::Error> ObjectData::BcsValidate() const {
  if (contents_.size() < ObjectID::kLength) {
    return Err(bcs::Error("object contents shorter than the 32-byte object ID"));
  }
  return {};
}

ObjectDigest ObjectInner::digest() const {
  // An object held in memory always encodes: its byte strings are far below the format's limit.
  return ObjectDigest(bcs::HashWithTypeName(kName, *this).value());
}

// Hashes the whole record on each call, as no digest is stored.
ObjectRef ObjectInner::compute_object_reference() const {
  return {id(), data.version(), digest()};
}

std::optional<std::uint64_t> Object::as_coin() const {
  const ObjectData& data = inner_->data;
  if (!data.object_type().is<CoinType>()) return std::nullopt;
  std::span<const std::uint8_t> balance = data.contents();
  if (balance.size() != sizeof(std::uint64_t)) return std::nullopt;
  std::uint64_t value = 0;
  // The first byte is the lowest: E8 03 and six zero bytes give 232 + 3 * 256 = 1000. Each byte is
  // widened before the shift because a 32-bit int cannot be shifted by up to 56.
  for (std::size_t i = 0; i < balance.size(); ++i) value |= std::uint64_t{balance[i]} << (8 * i);
  return value;
}

void Object::BcsWrite(bcs::Writer& writer) const { bcs::Write(writer, *inner_); }

bcs::ReadResult<Object> Object::BcsRead(bcs::Reader& reader) {
  VELN_TRY(ObjectInner inner, bcs::Read<ObjectInner>(reader));
  return Object(std::move(inner));
}

void Object::WriteForm(form::ValueSink& sink) const { form::Write(*inner_, sink); }

void Object::WriteDebug(debug::Writer& out) const { debug::Write(*inner_, out); }

}  // namespace veln::types
