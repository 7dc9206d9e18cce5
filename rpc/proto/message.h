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
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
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

}  // namespace veln::rpc::proto
