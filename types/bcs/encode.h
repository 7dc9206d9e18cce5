// The generic BCS encoder over record declarations (record/declare.h).
//
// A type with its own BCS form provides `void BcsWrite(bcs::Writer&) const`. Everything else is
// written by the rules of the format: integers little-endian, a bool as one byte, texts and lists
// with a ULEB128 length, options as a tag byte, fixed byte arrays raw, tuples field after field,
// maps in the order of their encoded keys, records field after field inside a named container,
// enumerations as their ULEB128 kind index followed by the kind's values.
#pragma once

#include <algorithm>
#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "types/bcs/sink.h"
#include "types/bcs/writer.h"
#include "types/record/declare.h"
#include "types/record/traits.h"

namespace veln::types::bcs {

template <class T>
void Write(Writer& writer, const T& value);

namespace internal {

template <record::Record K>
void WriteFields(Writer& writer, const K& value) {
  record::ForEachField<K>([&](const auto& field) { Write(writer, field.Get(value)); });
}

template <class T>
void WriteSigned(Writer& writer, T value) {
  using U = std::make_unsigned_t<T>;
  U bits = static_cast<U>(value);
  if constexpr (sizeof(T) == 1) writer.U8(bits);
  else if constexpr (sizeof(T) == 2) writer.U16(bits);
  else if constexpr (sizeof(T) == 4) writer.U32(bits);
  else if constexpr (sizeof(T) == 8) writer.U64(bits);
  else writer.U128(bits);
}

template <class M>
void WriteMap(Writer& writer, const M& map) {
  // Canonical order is the order of the encoded keys, which differs from the numeric order of
  // little-endian integers, so the entries are sorted by their key bytes.
  std::vector<std::pair<std::vector<std::uint8_t>, const typename M::mapped_type*>> entries;
  entries.reserve(map.size());
  for (const auto& [key, mapped] : map) {
    ByteSink key_bytes;
    Writer key_writer(key_bytes);
    Write(key_writer, key);
    entries.emplace_back(std::move(key_bytes.bytes()), &mapped);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  writer.Length(entries.size());
  for (const auto& [key, mapped] : entries) {
    writer.Raw(key);
    Write(writer, *mapped);
  }
}

}  // namespace internal

template <class T>
void Write(Writer& writer, const T& value) {
  if constexpr (requires { value.BcsWrite(writer); }) {
    value.BcsWrite(writer);
  } else if constexpr (std::is_same_v<T, bool>) {
    writer.Bool(value);
  } else if constexpr (record::Unsigned<T>) {
    if constexpr (sizeof(T) == 1) writer.U8(value);
    else if constexpr (sizeof(T) == 2) writer.U16(value);
    else if constexpr (sizeof(T) == 4) writer.U32(value);
    else if constexpr (sizeof(T) == 8) writer.U64(value);
    else writer.U128(value);
  } else if constexpr (record::Signed<T>) {
    internal::WriteSigned(writer, value);
  } else if constexpr (std::is_same_v<T, float>) {
    // The four bytes of the IEEE 754 single-precision value, little-endian.
    writer.U32(std::bit_cast<std::uint32_t>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    writer.Text(value);
  } else if constexpr (record::IsByteArray<T>::value) {
    writer.Raw(value);
  } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
    writer.ByteString(value);
  } else if constexpr (record::IsVector<T>::value) {
    writer.Length(value.size());
    for (const auto& element : value) Write(writer, element);
  } else if constexpr (record::IsOptional<T>::value) {
    writer.U8(value.has_value() ? 1 : 0);
    if (value) Write(writer, *value);
  } else if constexpr (record::IsTuple<T>::value) {
    std::apply([&](const auto&... element) { (Write(writer, element), ...); }, value);
  } else if constexpr (record::IsMap<T>::value) {
    internal::WriteMap(writer, value);
  } else if constexpr (record::Enumeration<T>) {
    if (!writer.Enter(T::kName)) return;
    writer.Uleb128(static_cast<std::uint32_t>(value.index()));
    std::visit([&](const auto& kind) { internal::WriteFields(writer, kind); }, value.value);
    writer.Leave();
  } else if constexpr (record::Record<T>) {
    if (!writer.Enter(T::kName)) return;
    internal::WriteFields(writer, value);
    writer.Leave();
  } else {
    static_assert(record::kUnsupported<T>, "no BCS form for this type");
  }
}

// The BCS bytes of a value.
template <class T>
Result<std::vector<std::uint8_t>, Error> Encode(const T& value) {
  ByteSink sink;
  Writer writer(sink);
  Write(writer, value);
  if (!writer.ok()) return Err(*writer.error());
  return std::move(sink.bytes());
}

// Blake2b-256 over a type name, "::" and the value's BCS bytes: the digest of a record. The bytes
// go straight into the hash state.
template <class T>
Result<Hash32, Error> HashWithTypeName(std::string_view type_name, const T& value) {
  Blake2b256Sink sink;
  sink.Append(type_name);
  sink.Append(std::string_view("::"));
  Writer writer(sink);
  Write(writer, value);
  if (!writer.ok()) return Err(*writer.error());
  return sink.Finish();
}

}  // namespace veln::types::bcs
