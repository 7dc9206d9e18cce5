// Type traits the back ends share to recognise the standard containers a record may hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace veln::types::record {

// The primary template answers false and the specialisation below it true, as in the other pairs
// of this header. Matching is on the exact type: `const std::vector<int>` or a reference to a
// vector gives false, so strip references and qualifiers before asking.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSet : std::false_type {};
template <class K, class C, class A>
struct IsSet<std::set<K, C, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Holds for every length N but only for std::uint8_t elements, so a std::array<char, 32> does not
// match.
template <class T>
struct IsByteArray : std::false_type {};
template <std::size_t N>
struct IsByteArray<std::array<std::uint8_t, N>> : std::true_type {};

template <class T>
struct IsTuple : std::false_type {};
template <class... Ts>
struct IsTuple<std::tuple<Ts...>> : std::true_type {};
// A pair counts as a tuple of two, since std::get and std::tuple_size work on both.
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

// Lists the exact widths instead of using std::unsigned_integral, which would also let bool
// through.
template <class T>
concept Unsigned = std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> ||
                   std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t> ||
                   std::is_same_v<T, unsigned __int128>;

template <class T>
concept Signed = std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::int16_t> ||
                 std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
                 std::is_same_v<T, __int128>;

// Depends on a template parameter, so a static_assert on it fires only when the enclosing branch
// is instantiated.
template <class>
inline constexpr bool kUnsupported = false;

}  // namespace veln::types::record
