// How a protobuf message declares its shape to the wire engine (rpc/proto/codec.h).
//
// A message is a plain struct whose members hold the field values, with
//   static constexpr std::string_view kName = "GetEpochRequest";
//   static constexpr auto Fields() {
//     return std::tuple{Field<&GetEpochRequest::epoch>{1, "epoch"},
//                       Field<&GetEpochRequest::read_mask>{2, "read_mask"}};
//   }
// listing its fields in ascending field number. The member's C++ type is the field's kind:
//   std::uint64_t, std::uint32_t, std::int64_t, std::int32_t, bool
//                         varint (a negative int32 or int64 takes ten bytes: int32 is sign-extended)
//   float                 fixed32
//   std::string / Bytes   length-delimited (std::string is checked to be UTF-8)
//   another message       length-delimited body
//   T                     proto3 field without presence: written only when not zero or empty
//   std::optional<T>      explicit presence: written whenever present, even when zero or empty
//   std::vector<T>        repeated; numbers are written packed and read packed or unpacked
//   std::map<K, V>        map, kept and written in key order
//   std::variant<std::monostate, A, B, ...> with Oneof<&M::member>{"name", {{n, "a"}, {m, "b"}}}
// Names are those that decode-error texts and debug text show ("Message.field: ..."). An int32
// enumeration may name its values for debug text: Field<&Owner::kind>{1, "kind", kOwnerKindNames}.
// The list is the one place a field's name and number are written: kFieldName<&M::member> and
// kFieldNumber<&M::member> read them back, kOneofMemberName<&M::oneof, i> the name of a
// oneof's alternative i, and MessageOf<&M::member> is M.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace veln::rpc::proto {

using Bytes = std::vector<std::uint8_t>;

template <class Pointer>
struct MemberPointerTraits;

template <class C, class T>
struct MemberPointerTraits<T C::*> {
  using Class = C;
  using Type = T;
};

// The names an int32 enumeration field shows in debug text for the values 0, 1, 2, ...; other
// values show as numbers.
using EnumNames = std::span<const std::string_view>;

// An ordinary field: its number, its name and the member that holds it.
template <auto Member>
struct Field {
  using Class = typename MemberPointerTraits<decltype(Member)>::Class;
  using Type = typename MemberPointerTraits<decltype(Member)>::Type;
  static constexpr auto kMember = Member;

  std::uint32_t number;
  std::string_view name;
  EnumNames enum_names = {};
};

struct OneofMember {
  std::uint32_t number;
  std::string_view name;
};

// A oneof: the variant member's alternative i (after std::monostate, which means "unset") is the
// field members[i - 1]. Decode errors inside it carry the oneof's name.
template <auto Member>
struct Oneof {
  using Class = typename MemberPointerTraits<decltype(Member)>::Class;
  using Type = typename MemberPointerTraits<decltype(Member)>::Type;
  static constexpr auto kMember = Member;
  static constexpr std::size_t kCount = std::variant_size_v<Type> - 1;
  static_assert(std::is_same_v<std::variant_alternative_t<0, Type>, std::monostate>,
                "a oneof's first alternative is std::monostate (unset)");

  std::string_view name;
  std::array<OneofMember, kCount> members;
};

template <class T>
concept Message = requires {
  { T::kName } -> std::convertible_to<std::string_view>;
  T::Fields();
};

namespace detail {

// The position in `Entries` of the one type that is `Entry`. Comparing types, rather than visiting
// every entry, keeps a lookup cheap to compile: conversions look up dozens of members each.
template <class Entry, class... Entries>
constexpr std::size_t ListedIndex() {
  static_assert((std::size_t{0} + ... + std::size_t{std::is_same_v<Entry, Entries>}) == 1,
                "a member is listed in its message's fields exactly once");
  constexpr std::array<bool, sizeof...(Entries)> kMatches = {std::is_same_v<Entry, Entries>...};
  std::size_t index = 0;
  while (!kMatches[index]) ++index;
  return index;
}

template <class Entry, class... Entries>
constexpr Entry ListedEntry(const std::tuple<Entries...>& entries) {
  return std::get<ListedIndex<Entry, Entries...>()>(entries);
}

// The entry of the list of `Member`'s message that is exactly `Entry` (Field<Member> or
// Oneof<Member>); the member must appear in the list exactly once.
template <class Entry>
constexpr Entry ListedEntry() {
  return ListedEntry<Entry>(Entry::Class::Fields());
}

}  // namespace detail

template <auto Member>
inline constexpr Field<Member> kFieldOf = detail::ListedEntry<Field<Member>>();

template <auto Member>
inline constexpr Oneof<Member> kOneofOf = detail::ListedEntry<Oneof<Member>>();

// The name of the field `Member` holds, as its message's list gives it.
template <auto Member>
inline constexpr std::string_view kFieldName = kFieldOf<Member>.name;

template <auto Member>
inline constexpr std::uint32_t kFieldNumber = kFieldOf<Member>.number;

// The message whose member `Member` is.
template <auto Member>
using MessageOf = typename MemberPointerTraits<decltype(Member)>::Class;

// The name of alternative `Alternative` (1 for the first after std::monostate) of the oneof
// `Member` holds.
template <auto Member, std::size_t Alternative>
inline constexpr std::string_view kOneofMemberName =
    kOneofOf<Member>.members[Alternative - 1].name;

}  // namespace veln::rpc::proto
