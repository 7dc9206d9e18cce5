// The one declaration of a record or an enumeration that every back end reads.
//
// A record is a struct with
//   static constexpr std::string_view kName = "...";
//   static constexpr Shape kShape = Shape::kStruct;   // optional; kStruct when absent
//   static constexpr auto kFields() { return std::tuple{Field("a", &T::a), ...}; }
// The field list is the BCS order, the Python-form key order and the debug order, written once.
//
// An enumeration derives from Enum<"Name", Kind0, Kind1, ...>; the position of a kind in that list
// is its BCS variant tag. A kind is itself declared like a record: its shape says how its values
// are written (a unit kind has no fields, a tuple kind unnamed values, a struct kind named fields).
// UnitKind, NewtypeKind, PairKind, OneFieldKind and TwoFieldKind declare the common kinds without
// a struct of their own.
//
// A field may name an adapter type that changes how one back end writes it (for example an address
// written with a "0x" prefix in the Python form). An adapter provides any of the static functions
//   WriteForm(const M&, form::ValueSink&)   WriteDebug(const M&, debug::Writer&)
// and the back ends use the member type's own behaviour for the rest.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "types/record/fixed_string.h"

namespace veln::types::record {

enum class Shape {
  kStruct,  // named fields: `Name { a: 1 }`, a dict in the Python form
  kTuple,   // unnamed values: `Name(1, 2)`; one value is a newtype and takes the value's form
  kUnit,    // no values: `Name`
};

struct NoAdapter {};

template <class Owner, class Member, class Adapter>
struct FieldDesc {
  using owner_type = Owner;
  using member_type = Member;
  using adapter_type = Adapter;

  std::string_view name;
  Member Owner::*member;

  const Member& Get(const Owner& owner) const { return owner.*member; }
  Member& Get(Owner& owner) const { return owner.*member; }
};

template <class Adapter = NoAdapter, class Owner, class Member>
constexpr FieldDesc<Owner, Member, Adapter> Field(std::string_view name, Member Owner::*member) {
  return {name, member};
}

template <class T>
concept Record = requires {
  { T::kName } -> std::convertible_to<std::string_view>;
  T::kFields();
};

template <class T>
constexpr Shape ShapeOf() {
  if constexpr (requires { T::kShape; }) {
    return T::kShape;
  } else {
    return Shape::kStruct;
  }
}

// Calls fn(field) for each field of T, in declaration order.
template <Record T, class Fn>
constexpr void ForEachField(Fn&& fn) {
  std::apply([&](const auto&... field) { (fn(field), ...); }, T::kFields());
}

template <Record T>
constexpr std::size_t FieldCount() {
  return std::tuple_size_v<decltype(T::kFields())>;
}

struct EnumTag {
  friend bool operator==(const EnumTag&, const EnumTag&) = default;
};

template <FixedString Name, class... Kinds>
struct Enum : EnumTag {
  static_assert(sizeof...(Kinds) > 0, "an enumeration needs at least one kind");
  static constexpr std::string_view kName = Name.view();
  using Variant = std::variant<Kinds...>;
  static constexpr std::size_t kKindCount = sizeof...(Kinds);

  Variant value;

  Enum() = default;
  template <class K, class = std::enable_if_t<std::is_constructible_v<Variant, K&&>>>
  Enum(K&& kind) : value(std::forward<K>(kind)) {}  // NOLINT: a kind converts to its enumeration

  std::size_t index() const { return value.index(); }
  template <class K>
  bool is() const { return std::holds_alternative<K>(value); }
  template <class K>
  const K* get_if() const { return std::get_if<K>(&value); }
  template <class K>
  K* get_if() { return std::get_if<K>(&value); }

  friend bool operator==(const Enum&, const Enum&) = default;
};

template <class T>
concept Enumeration = std::is_base_of_v<EnumTag, T> && requires {
  typename T::Variant;
  { T::kName } -> std::convertible_to<std::string_view>;
};

template <FixedString Name>
struct UnitKind {
  static constexpr std::string_view kName = Name.view();
  static constexpr Shape kShape = Shape::kUnit;
  static constexpr auto kFields() { return std::tuple<>{}; }
  friend bool operator==(const UnitKind&, const UnitKind&) = default;
};

template <FixedString Name, class T>
struct NewtypeKind {
  static constexpr std::string_view kName = Name.view();
  static constexpr Shape kShape = Shape::kTuple;
  static constexpr auto kFields() { return std::tuple{Field("0", &NewtypeKind::value)}; }
  T value{};
  friend bool operator==(const NewtypeKind&, const NewtypeKind&) = default;
};

template <FixedString Name, class A, class B>
struct PairKind {
  static constexpr std::string_view kName = Name.view();
  static constexpr Shape kShape = Shape::kTuple;
  static constexpr auto kFields() {
    return std::tuple{Field("0", &PairKind::first), Field("1", &PairKind::second)};
  }
  A first{};
  B second{};
  friend bool operator==(const PairKind&, const PairKind&) = default;
};

// A struct kind of one named field: `Name { field: value }`, {Name: {field: value}} in Python.
template <FixedString Name, FixedString FieldName, class T>
struct OneFieldKind {
  static constexpr std::string_view kName = Name.view();
  static constexpr auto kFields() {
    return std::tuple{Field(FieldName.view(), &OneFieldKind::value)};
  }
  T value{};
  friend bool operator==(const OneFieldKind&, const OneFieldKind&) = default;
};

// A struct kind of two named fields, in this order.
template <FixedString Name, FixedString FirstName, class A, FixedString SecondName, class B>
struct TwoFieldKind {
  static constexpr std::string_view kName = Name.view();
  static constexpr auto kFields() {
    return std::tuple{Field(FirstName.view(), &TwoFieldKind::first),
                      Field(SecondName.view(), &TwoFieldKind::second)};
  }
  A first{};
  B second{};
  friend bool operator==(const TwoFieldKind&, const TwoFieldKind&) = default;
};

}  // namespace veln::types::record
