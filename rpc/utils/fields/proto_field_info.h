// ProtoFieldInfo: a static descriptor of one field of a veln.rpc message, for field-mask lookups
// and for conversions that name a field. Descriptors are constants read from the message's own
// field list (rpc/proto/message.h), so a field's name and number are written only there; a field
// holding a message lists the descriptors of that message's fields as `children`.
//
//   kFieldInfo<&proto::veln::Owner::address>                // the field "address"
//   kFieldInfo<&proto::veln::UserSignature::signature, 1>   // the oneof's first alternative
//   kFieldInfos<proto::veln::SimpleSignature>               // every field, in list order
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"

namespace veln::rpc::utils {

struct ProtoFieldInfo {
  std::string_view name;                            // the proto field name
  std::string_view json_name;                       // its lowerCamelCase JSON name
  std::span<const ProtoFieldInfo* const> children;  // empty for a scalar field
  std::uint32_t number;
};

namespace detail {

// The message a field's value is (through optional and repeated), or void for a scalar; a map's
// entries are not described.
template <class T>
struct DescribedMessage {
  using type = void;
};
template <proto::Message M>
struct DescribedMessage<M> {
  using type = M;
};
template <class T>
struct DescribedMessage<std::optional<T>> : DescribedMessage<T> {};
template <class T>
struct DescribedMessage<std::vector<T>> : DescribedMessage<T> {};

// The JSON name of a proto field name: each "_" dropped and the letter after it upper-cased.
template <std::size_t N>
struct JsonName {
  std::array<char, N> chars{};
  std::size_t size = 0;

  constexpr explicit JsonName(std::string_view name) {
    bool upper = false;
    for (const char c : name) {
      if (c == '_') {
        upper = true;
        continue;
      }
      chars[size++] = upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      upper = false;
    }
  }
  constexpr std::string_view view() const { return {chars.data(), size}; }
};

// The value of alternative i of a oneof's variant, or the member's own type for i == 0.
template <class Type, std::size_t Alternative>
struct AlternativeValue {
  using type = std::variant_alternative_t<Alternative, Type>;
};
template <class Type>
struct AlternativeValue<Type, 0> {
  using type = Type;
};

// Alternative 0 is an ordinary field; alternative i > 0 is the oneof's i-th member.
template <auto Member, std::size_t Alternative>
struct DescribedField {
  using Type = typename proto::MemberPointerTraits<decltype(Member)>::Type;

  static constexpr proto::OneofMember Entry() {
    if constexpr (Alternative == 0) {
      return {proto::kFieldNumber<Member>, proto::kFieldName<Member>};
    } else {
      return proto::kOneofOf<Member>.members[Alternative - 1];
    }
  }
  static constexpr proto::OneofMember kEntry = Entry();
  static constexpr JsonName<kEntry.name.size()> kJsonName{kEntry.name};

  using Child = typename DescribedMessage<typename AlternativeValue<Type, Alternative>::type>::type;
};

template <proto::Message M>
struct MessageInfos;

template <class Child>
constexpr std::span<const ProtoFieldInfo* const> ChildInfos() {
  if constexpr (std::is_void_v<Child>) {
    return {};
  } else {
    return MessageInfos<Child>::kPointers;
  }
}

}  // namespace detail

template <auto Member, std::size_t Alternative = 0>
inline constexpr ProtoFieldInfo kFieldInfo{
    detail::DescribedField<Member, Alternative>::kEntry.name,
    detail::DescribedField<Member, Alternative>::kJsonName.view(),
    detail::ChildInfos<typename detail::DescribedField<Member, Alternative>::Child>(),
    detail::DescribedField<Member, Alternative>::kEntry.number};

namespace detail {

// The descriptors of one entry of a field list: one for a field, one per alternative of a oneof.
template <class Entry>
struct EntryInfos {
  static constexpr std::array<const ProtoFieldInfo*, 1> kPointers{&kFieldInfo<Entry::kMember>};
};
template <auto Member>
struct EntryInfos<proto::Oneof<Member>> {
  static constexpr auto kPointers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<const ProtoFieldInfo*, sizeof...(I)>{&kFieldInfo<Member, I + 1>...};
  }
  (std::make_index_sequence<proto::Oneof<Member>::kCount>{});
};

template <proto::Message M>
struct MessageInfos {
  using List = decltype(M::Fields());

  static constexpr auto Collect() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      constexpr std::size_t kTotal =
          (EntryInfos<std::tuple_element_t<I, List>>::kPointers.size() + ... + 0);
      std::array<const ProtoFieldInfo*, kTotal> all{};
      std::size_t next = 0;
      (([&] {
         for (const ProtoFieldInfo* info : EntryInfos<std::tuple_element_t<I, List>>::kPointers)
           all[next++] = info;
       }()),
       ...);
      return all;
    }
    (std::make_index_sequence<std::tuple_size_v<List>>{});
  }
  static constexpr auto kPointers = Collect();
};

}  // namespace detail

// Every field of `M`, a oneof's alternatives in its place, in the order of the message's list.
template <proto::Message M>
inline constexpr std::span<const ProtoFieldInfo* const> kFieldInfos =
    detail::MessageInfos<M>::kPointers;

}  // namespace veln::rpc::utils
