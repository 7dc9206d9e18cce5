// The generic BCS decoder, the mirror of bcs/encode.h. A type with its own BCS form provides
// `static bcs::ReadResult<T> BcsRead(bcs::Reader&)`. A record whose fields read generically but
// that holds a rule of its own provides `Status<bcs::Error> BcsValidate() const`, checked right
// after its last field is read. Reading stops at the first failure; no partial value escapes. A declared list length reserves at most 1 MiB before elements arrive.
#pragma once

#include <array>
#include <bit>
#include <utility>
#include <vector>

#include "common/result.h"
#include "types/bcs/reader.h"
#include "types/record/declare.h"
#include "types/record/traits.h"

namespace veln::types::bcs {

template <class T>
ReadResult<T> Read(Reader& reader);

namespace internal {

inline constexpr std::size_t kMaxReservedBytes = 1 << 20;

template <record::Record K>
Status<Error> ReadFields(Reader& reader, K& value) {
  Status<Error> status;
  record::ForEachField<K>([&](const auto& field) {
    if (!status.ok()) return;
    using M = typename std::decay_t<decltype(field)>::member_type;
    auto member = Read<M>(reader);
    if (!member.ok()) {
      status = Err(std::move(member).error());
      return;
    }
    field.Get(value) = std::move(member).value();
  });
  return status;
}

template <class E, std::size_t... I>
ReadResult<E> ReadKind(Reader& reader, std::size_t index, std::index_sequence<I...>) {
  ReadResult<E> result = Err(Error(""));
  auto try_kind = [&]<std::size_t N>() {
    if (index != N) return;
    std::variant_alternative_t<N, typename E::Variant> kind{};
    auto status = ReadFields(reader, kind);
    if (!status.ok()) {
      result = Err(std::move(status).error());
    } else {
      E value;
      value.value.template emplace<N>(std::move(kind));
      result = std::move(value);
    }
  };
  (try_kind.template operator()<I>(), ...);
  return result;
}

template <class E>
ReadResult<E> ReadEnumeration(Reader& reader) {
  VELN_CHECK(reader.Enter(E::kName));
  VELN_TRY(std::uint32_t index, reader.Uleb128());
  if (index >= E::kKindCount) return Err(InvalidVariantIndex(index, E::kKindCount));
  VELN_TRY(E value, ReadKind<E>(reader, index, std::make_index_sequence<E::kKindCount>{}));
  reader.Leave();
  return value;
}

template <class R>
ReadResult<R> ReadRecord(Reader& reader) {
  VELN_CHECK(reader.Enter(R::kName));
  R value{};
  VELN_CHECK(ReadFields(reader, value));
  if constexpr (requires { value.BcsValidate(); }) VELN_CHECK(value.BcsValidate());
  reader.Leave();
  return value;
}

template <class V>
ReadResult<V> ReadVector(Reader& reader) {
  VELN_TRY(std::uint32_t length, reader.Length());
  V elements;
  constexpr std::size_t kReservable = kMaxReservedBytes / sizeof(typename V::value_type);
  elements.reserve(std::min<std::size_t>(length, kReservable));
  for (std::uint32_t i = 0; i < length; ++i) {
    VELN_TRY(auto element, Read<typename V::value_type>(reader));
    elements.push_back(std::move(element));
  }
  return elements;
}

template <class T>
ReadResult<T> ReadTuple(Reader& reader) {
  T value{};
  Status<Error> status;
  std::apply(
      [&](auto&... element) {
        auto read_one = [&](auto& slot) {
          if (!status.ok()) return;
          auto item = Read<std::decay_t<decltype(slot)>>(reader);
          if (!item.ok()) {
            status = Err(std::move(item).error());
          } else {
            slot = std::move(item).value();
          }
        };
        (read_one(element), ...);
      },
      value);
  VELN_CHECK(status);
  return value;
}

}  // namespace internal

template <class T>
ReadResult<T> Read(Reader& reader) {
  if constexpr (requires { { T::BcsRead(reader) } -> std::same_as<ReadResult<T>>; }) {
    return T::BcsRead(reader);
  } else if constexpr (std::is_same_v<T, bool>) {
    return reader.Bool();
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return reader.U8();
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    return reader.U16();
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return reader.U32();
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return reader.U64();
  } else if constexpr (std::is_same_v<T, unsigned __int128>) {
    return reader.U128();
  } else if constexpr (record::Signed<T>) {
    using U = std::make_unsigned_t<T>;
    VELN_TRY(U bits, Read<U>(reader));
    return static_cast<T>(bits);
  } else if constexpr (std::is_same_v<T, float>) {
    VELN_TRY(std::uint32_t bits, reader.U32());
    return std::bit_cast<float>(bits);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return reader.Text();
  } else if constexpr (record::IsByteArray<T>::value) {
    VELN_TRY(auto bytes, reader.Raw(std::tuple_size_v<T>));
    T value{};
    std::copy(bytes.begin(), bytes.end(), value.begin());
    return value;
  } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
    return reader.ByteString();
  } else if constexpr (record::IsVector<T>::value) {
    return internal::ReadVector<T>(reader);
  } else if constexpr (record::IsOptional<T>::value) {
    VELN_TRY(bool present, reader.OptionTag());
    if (!present) return T{};
    VELN_TRY(auto inner, Read<typename T::value_type>(reader));
    return T{std::move(inner)};
  } else if constexpr (record::IsTuple<T>::value) {
    return internal::ReadTuple<T>(reader);
  } else if constexpr (record::Enumeration<T>) {
    return internal::ReadEnumeration<T>(reader);
  } else if constexpr (record::Record<T>) {
    return internal::ReadRecord<T>(reader);
  } else {
    static_assert(record::kUnsupported<T>, "no BCS reader for this type");
  }
}

// Decodes a whole input as one T: bytes left over fail with "remaining input".
template <class T>
ReadResult<T> Decode(std::span<const std::uint8_t> input) {
  Reader reader(input);
  VELN_TRY(T value, Read<T>(reader));
  VELN_CHECK(reader.Finish());
  return value;
}

}  // namespace veln::types::bcs
