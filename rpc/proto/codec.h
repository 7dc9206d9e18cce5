// The protobuf wire engine: one generic encoder, length measure and decoder for every message that
// declares its fields (rpc/proto/message.h).
//
//   ByteSink bytes = Encode(request);                    // fields in ascending number, one pass
//   std::size_t n = EncodedLength(request);              // the same count without writing
//   Result<Reply, DecodeError> reply = Decode<Reply>(body);
//   Status<DecodeError> s = MergeFrom(message, body);    // decode into an existing value
//
// Decoding follows proto3: unknown fields are skipped, a repeated scalar keeps the last value, a
// message field that occurs twice is merged, a later oneof member replaces a different one and
// merges into the same one, repeated numbers are accepted packed and unpacked, maps keep the last
// value of a repeated key. It refuses a wrong wire type for a known field, field number 0,
// truncated input, over-long varints, text that is not UTF-8 and nesting beyond kRecursionLimit
// messages, with the field path of the failure in the DecodeError. Nothing is allocated for bytes
// that are not present.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/encoding/utf8.h"
#include "common/result.h"
#include "rpc/proto/decode_error.h"
#include "rpc/proto/message.h"
#include "rpc/proto/wire.h"

namespace veln::rpc::proto {

template <Message M>
std::size_t EncodedLength(const M& message);
template <Message M>
void EncodeTo(const M& message, ByteSink& out);

namespace wire_detail {

template <Message M>
Status<DecodeError> MergeBody(WireReader& reader, std::size_t end, M& message, int budget);

inline Status<DecodeError> CheckWireType(FieldKey key, WireType expected) {
  if (key.wire_type != expected) return Err(WrongWireType(key.wire_type, expected));
  return {};
}

// How one value (not a field) is written and read: its wire type, its length, its bytes.
template <class T>
struct ValueCodec;

template <class T>
concept VarintValue = std::same_as<T, std::uint64_t> || std::same_as<T, std::uint32_t> ||
    std::same_as<T, std::int64_t> || std::same_as<T, std::int32_t> || std::same_as<T, bool>;

template <VarintValue T>
struct ValueCodec<T> {
  static constexpr WireType kWire = WireType::kVarint;
  // Negative int32 values are sign-extended to 64 bits, so they take ten bytes.
  static std::uint64_t ToWire(T value) {
    if constexpr (std::is_signed_v<T>) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    } else {
      return static_cast<std::uint64_t>(value);
    }
  }
  static bool IsDefault(T value) { return value == T{}; }
  static std::size_t Length(T value) { return VarintLength(ToWire(value)); }
  static void Write(ByteSink& out, T value) { PutVarint(out, ToWire(value)); }
  // 32-bit fields keep the low 32 bits of the varint.
  static Status<DecodeError> Read(WireReader& reader, T& value, int /*budget*/) {
    VELN_TRY(std::uint64_t raw, reader.ReadVarint());
    if constexpr (std::is_same_v<T, bool>) {
      value = raw != 0;
    } else {
      value = static_cast<T>(raw);
    }
    return {};
  }
};

template <>
struct ValueCodec<float> {
  static constexpr WireType kWire = WireType::kThirtyTwoBit;
  // Zero means +0.0 only: -0.0 is not the default and is written.
  static bool IsDefault(float value) { return std::bit_cast<std::uint32_t>(value) == 0; }
  static std::size_t Length(float) { return 4; }
  static void Write(ByteSink& out, float value) {
    PutFixed32(out, std::bit_cast<std::uint32_t>(value));
  }
  static Status<DecodeError> Read(WireReader& reader, float& value, int /*budget*/) {
    VELN_TRY(std::uint32_t raw, reader.ReadFixed32());
    value = std::bit_cast<float>(raw);
    return {};
  }
};

template <class T>
struct DelimitedBytesCodec {
  static constexpr WireType kWire = WireType::kLengthDelimited;
  static bool IsDefault(const T& value) { return value.empty(); }
  static std::size_t Length(const T& value) { return VarintLength(value.size()) + value.size(); }
  static void Write(ByteSink& out, const T& value) {
    PutBytes(out, std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
  }
  static Status<DecodeError> Read(WireReader& reader, T& value, int /*budget*/) {
    VELN_TRY(std::span<const std::uint8_t> bytes, reader.ReadDelimited());
    if constexpr (std::is_same_v<T, std::string>) {
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (!IsValidUtf8(text)) return Err(DecodeError(std::string(kInvalidUtf8)));
    }
    value.assign(bytes.begin(), bytes.end());
    return {};
  }
};

template <>
struct ValueCodec<std::string> : DelimitedBytesCodec<std::string> {};
template <>
struct ValueCodec<Bytes> : DelimitedBytesCodec<Bytes> {};

template <Message M>
struct ValueCodec<M> {
  static constexpr WireType kWire = WireType::kLengthDelimited;
  static std::size_t Length(const M& value) {
    const std::size_t body = EncodedLength(value);
    return VarintLength(body) + body;
  }
  static void Write(ByteSink& out, const M& value) {
    PutVarint(out, EncodedLength(value));
    EncodeTo(value, out);
  }
  // Merges the body into `value`: a message field that occurs twice is one message.
  static Status<DecodeError> Read(WireReader& reader, M& value, int budget) {
    if (budget <= 0) return Err(DecodeError(std::string(kRecursionLimitReached)));
    VELN_TRY(std::size_t end, reader.ReadBodyEnd());
    return MergeBody(reader, end, value, budget - 1);
  }
};

// A proto3 scalar without presence: zero and empty are not written.
template <class T>
struct ImplicitFieldCodec {
  static_assert(!Message<T>, "a message field is std::optional<Message>: it has presence");
  using Value = ValueCodec<T>;
  static std::size_t Length(std::uint32_t number, const T& value) {
    return Value::IsDefault(value) ? 0 : KeyLength(number) + Value::Length(value);
  }
  static void Write(ByteSink& out, std::uint32_t number, const T& value) {
    if (Value::IsDefault(value)) return;
    PutKey(out, number, Value::kWire);
    Value::Write(out, value);
  }
  static Status<DecodeError> Read(WireReader& reader, FieldKey key, T& value, int budget) {
    VELN_CHECK(CheckWireType(key, Value::kWire));
    return Value::Read(reader, value, budget);
  }
};

// How one field member is written and read, by the member's shape (see message.h).
template <class T>
struct FieldCodec : ImplicitFieldCodec<T> {};

template <class T>
struct FieldCodec<std::optional<T>> {
  using Value = ValueCodec<T>;
  static std::size_t Length(std::uint32_t number, const std::optional<T>& value) {
    return value ? KeyLength(number) + Value::Length(*value) : 0;
  }
  static void Write(ByteSink& out, std::uint32_t number, const std::optional<T>& value) {
    if (!value) return;
    PutKey(out, number, Value::kWire);
    Value::Write(out, *value);
  }
  static Status<DecodeError> Read(WireReader& reader, FieldKey key, std::optional<T>& value,
                                  int budget) {
    VELN_CHECK(CheckWireType(key, Value::kWire));
    if (!value) value.emplace();
    return Value::Read(reader, *value, budget);
  }
};

// Bytes is a scalar (proto bytes), not a repeated field of bytes.
template <>
struct FieldCodec<Bytes> : ImplicitFieldCodec<Bytes> {};

template <class T>
struct FieldCodec<std::vector<T>> {
  using Value = ValueCodec<T>;
  static constexpr bool kPacked = Value::kWire != WireType::kLengthDelimited;

  static std::size_t PayloadLength(const std::vector<T>& values) {
    std::size_t length = 0;
    for (const T& value : values) length += Value::Length(value);
    return length;
  }
  static std::size_t Length(std::uint32_t number, const std::vector<T>& values) {
    if (values.empty()) return 0;
    if constexpr (kPacked) {
      const std::size_t payload = PayloadLength(values);
      return KeyLength(number) + VarintLength(payload) + payload;
    } else {
      return KeyLength(number) * values.size() + PayloadLength(values);
    }
  }
  static void Write(ByteSink& out, std::uint32_t number, const std::vector<T>& values) {
    if (values.empty()) return;
    if constexpr (kPacked) {
      PutKey(out, number, WireType::kLengthDelimited);
      PutVarint(out, PayloadLength(values));
      for (const T& value : values) Value::Write(out, value);
    } else {
      for (const T& value : values) {
        PutKey(out, number, Value::kWire);
        Value::Write(out, value);
      }
    }
  }
  static Status<DecodeError> Read(WireReader& reader, FieldKey key, std::vector<T>& values,
                                  int budget) {
    if constexpr (kPacked) {
      if (key.wire_type == WireType::kLengthDelimited) return ReadPackedRun(reader, values);
    }
    // An element joins the list only once it has decoded completely.
    VELN_CHECK(CheckWireType(key, Value::kWire));
    T value{};
    VELN_CHECK(Value::Read(reader, value, budget));
    values.push_back(std::move(value));
    return {};
  }
  // Elements are appended one by one as they are read; nothing is reserved from the run's length.
  static Status<DecodeError> ReadPackedRun(WireReader& reader, std::vector<T>& values) {
    VELN_TRY(std::size_t end, reader.ReadBodyEnd());
    while (reader.offset() < end) {
      T value{};
      VELN_CHECK(Value::Read(reader, value, 0));
      values.push_back(value);
    }
    if (reader.offset() != end) return Err(DecodeError(std::string(kDelimitedLengthExceeded)));
    return {};
  }
};

// A map is a repeated entry message with the key as field 1 and the value as field 2. Both are
// always written, as libprotobuf does; on reading either may be missing and reads as its default.
template <class K, class V>
struct FieldCodec<std::map<K, V>> {
  static std::size_t EntryLength(const K& key, const V& value) {
    return KeyLength(1) + ValueCodec<K>::Length(key) + KeyLength(2) + ValueCodec<V>::Length(value);
  }
  static std::size_t Length(std::uint32_t number, const std::map<K, V>& map) {
    std::size_t length = 0;
    for (const auto& [key, value] : map) {
      const std::size_t entry = EntryLength(key, value);
      length += KeyLength(number) + VarintLength(entry) + entry;
    }
    return length;
  }
  static void Write(ByteSink& out, std::uint32_t number, const std::map<K, V>& map) {
    for (const auto& [key, value] : map) {
      PutKey(out, number, WireType::kLengthDelimited);
      PutVarint(out, EntryLength(key, value));
      PutKey(out, 1, ValueCodec<K>::kWire);
      ValueCodec<K>::Write(out, key);
      PutKey(out, 2, ValueCodec<V>::kWire);
      ValueCodec<V>::Write(out, value);
    }
  }
  static Status<DecodeError> Read(WireReader& reader, FieldKey key, std::map<K, V>& map,
                                  int budget) {
    VELN_CHECK(CheckWireType(key, WireType::kLengthDelimited));
    VELN_TRY(std::size_t end, reader.ReadBodyEnd());
    K entry_key{};
    V entry_value{};
    while (reader.offset() < end) {
      VELN_TRY(FieldKey inner, reader.ReadKey());
      if (inner.number == 1) {
        VELN_CHECK(CheckWireType(inner, ValueCodec<K>::kWire));
        VELN_CHECK(ValueCodec<K>::Read(reader, entry_key, budget));
      } else if (inner.number == 2) {
        VELN_CHECK(CheckWireType(inner, ValueCodec<V>::kWire));
        VELN_CHECK(ValueCodec<V>::Read(reader, entry_value, budget));
      } else {
        VELN_CHECK(reader.SkipField(inner, budget));
      }
    }
    if (reader.offset() != end) return Err(DecodeError(std::string(kDelimitedLengthExceeded)));
    map.insert_or_assign(std::move(entry_key), std::move(entry_value));
    return {};
  }
};

// Calls f(std::integral_constant<std::size_t, I>) for the set alternative I of a oneof (I >= 1).
template <class Variant, class F>
void VisitSetMember(const Variant& value, F&& f) {
  constexpr std::size_t count = std::variant_size_v<Variant> - 1;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((value.index() == I + 1 ? (f(std::integral_constant<std::size_t, I + 1>{}), 0) : 0), ...);
  }(std::make_index_sequence<count>{});
}

template <auto P>
std::size_t EntryLength(const Field<P>& field, const typename Field<P>::Class& message) {
  return FieldCodec<typename Field<P>::Type>::Length(field.number, message.*P);
}

template <auto P>
void WriteEntry(const Field<P>& field, const typename Field<P>::Class& message, ByteSink& out) {
  FieldCodec<typename Field<P>::Type>::Write(out, field.number, message.*P);
}

// A set oneof member is written even when it holds zero or empty: being set is its presence.
template <auto P>
std::size_t EntryLength(const Oneof<P>& oneof, const typename Oneof<P>::Class& message) {
  std::size_t length = 0;
  VisitSetMember(message.*P, [&](auto index) {
    using A = std::variant_alternative_t<index, typename Oneof<P>::Type>;
    length = KeyLength(oneof.members[index - 1].number) +
             ValueCodec<A>::Length(std::get<index>(message.*P));
  });
  return length;
}

template <auto P>
void WriteEntry(const Oneof<P>& oneof, const typename Oneof<P>::Class& message, ByteSink& out) {
  VisitSetMember(message.*P, [&](auto index) {
    using A = std::variant_alternative_t<index, typename Oneof<P>::Type>;
    PutKey(out, oneof.members[index - 1].number, ValueCodec<A>::kWire);
    ValueCodec<A>::Write(out, std::get<index>(message.*P));
  });
}

// Decodes the field if `key` names it; returns whether it did, leaving the outcome in `status`.
template <auto P>
bool DecodeEntry(const Field<P>& field, FieldKey key, WireReader& reader,
                 typename Field<P>::Class& message, int budget, Status<DecodeError>& status) {
  if (key.number != field.number) return false;
  status = FieldCodec<typename Field<P>::Type>::Read(reader, key, message.*P, budget);
  if (!status.ok()) status.error().AddPath(Field<P>::Class::kName, field.name);
  return true;
}

// The same member merges; a different one is decoded fresh and replaces the current member only
// once it has decoded completely.
template <class Variant, std::size_t I>
Status<DecodeError> DecodeOneofMember(WireReader& reader, FieldKey key, Variant& value,
                                      int budget) {
  using A = std::variant_alternative_t<I, Variant>;
  VELN_CHECK(CheckWireType(key, ValueCodec<A>::kWire));
  if (value.index() == I) return ValueCodec<A>::Read(reader, std::get<I>(value), budget);
  A fresh{};
  VELN_CHECK(ValueCodec<A>::Read(reader, fresh, budget));
  value.template emplace<I>(std::move(fresh));
  return {};
}

template <auto P>
bool DecodeEntry(const Oneof<P>& oneof, FieldKey key, WireReader& reader,
                 typename Oneof<P>::Class& message, int budget, Status<DecodeError>& status) {
  using Variant = typename Oneof<P>::Type;
  bool found = false;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((!found && oneof.members[I].number == key.number
          ? (found = true,
             status = DecodeOneofMember<Variant, I + 1>(reader, key, message.*P, budget), 0)
          : 0),
     ...);
  }(std::make_index_sequence<Oneof<P>::kCount>{});
  if (found && !status.ok()) status.error().AddPath(Oneof<P>::Class::kName, oneof.name);
  return found;
}

// Field numbers must ascend through the table (oneof members included): that order is the order
// on the wire.
template <auto P>
constexpr bool AppendNumbers(const Field<P>& field, std::uint32_t& last) {
  const bool ascending = field.number > last;
  last = field.number;
  return ascending;
}

template <auto P>
constexpr bool AppendNumbers(const Oneof<P>& oneof, std::uint32_t& last) {
  bool ascending = true;
  for (const OneofMember& member : oneof.members) {
    ascending = ascending && member.number > last;
    last = member.number;
  }
  return ascending;
}

template <Message M>
constexpr bool FieldsAscend() {
  std::uint32_t last = 0;
  return std::apply(
      [&](const auto&... entry) { return (AppendNumbers(entry, last) && ... && true); },
      M::Fields());
}

template <Message M>
Status<DecodeError> MergeBody(WireReader& reader, std::size_t end, M& message, int budget) {
  static_assert(FieldsAscend<M>(), "message fields must be declared in ascending field number");
  while (reader.offset() < end) {
    VELN_TRY(FieldKey key, reader.ReadKey());
    Status<DecodeError> status;
    const bool known = std::apply(
        [&](const auto&... entry) {
          return (DecodeEntry(entry, key, reader, message, budget, status) || ...);
        },
        M::Fields());
    if (!known) status = reader.SkipField(key, budget);
    if (!status.ok()) return status;
  }
  if (reader.offset() != end) return Err(DecodeError(std::string(kDelimitedLengthExceeded)));
  return {};
}

}  // namespace wire_detail

template <Message M>
std::size_t EncodedLength(const M& message) {
  return std::apply(
      [&](const auto&... entry) { return (wire_detail::EntryLength(entry, message) + ... + 0); },
      M::Fields());
}

template <Message M>
void EncodeTo(const M& message, ByteSink& out) {
  static_assert(wire_detail::FieldsAscend<M>(),
                "message fields must be declared in ascending field number");
  std::apply([&](const auto&... entry) { (wire_detail::WriteEntry(entry, message, out), ...); },
             M::Fields());
}

template <Message M>
ByteSink Encode(const M& message) {
  ByteSink out;
  out.reserve(EncodedLength(message));
  EncodeTo(message, out);
  return out;
}

template <Message M>
Status<DecodeError> MergeFrom(M& message, std::span<const std::uint8_t> bytes) {
  WireReader reader(bytes);
  return wire_detail::MergeBody(reader, bytes.size(), message, kRecursionLimit);
}

// The whole message or the first failure; a partly decoded value is never returned.
template <Message M>
Result<M, DecodeError> Decode(std::span<const std::uint8_t> bytes) {
  M message{};
  VELN_CHECK(MergeFrom(message, bytes));
  return message;
}

}  // namespace veln::rpc::proto
