// Test helper: random values of any table-declared message, with every kind of field present or
// absent, short and long texts (multi-byte UTF-8 included), edge numbers and bounded nesting.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"

namespace veln::rpc::proto::testing {

// Make walks the field table of a message and FillEntry, Fill and Value draw each member. They all
// use one generator, so adding or reordering a draw changes every value that follows for the same
// seed.
class RandomMessages {
 public:
  explicit RandomMessages(std::uint64_t seed) : rng_(seed) {}

  template <Message M>
  M Make() {
    M message{};
    // A comma fold runs left to right, so members are drawn in table order.
    std::apply([&](const auto&... entry) { (FillEntry(entry, message), ...); }, M::Fields());
    return message;
  }

  // The result lies in 0 to n - 1. n must be at least 1, because 0 - 1 wraps round and would open
  // the whole 64-bit range.
  std::uint64_t Below(std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_);
  }

 private:
  template <class T>
  T Value() {
    if constexpr (std::is_same_v<T, bool>) {
      return Below(2) == 1;
    } else if constexpr (std::is_integral_v<T>) {
      switch (Below(4)) {
        case 0:
          return T{0};
        case 1:
          return std::numeric_limits<T>::max();
        case 2:
          return std::numeric_limits<T>::min() + static_cast<T>(Below(3));
        default:
          // Shifting by 0 to 63 bits spreads the values over all magnitudes; unshifted numbers
          // would nearly always need the longest varints.
          return static_cast<T>(rng_() >> Below(64));
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      static constexpr T kValues[] = {0, 1, -2.5, 1e30f, -1e-30f, 3.25, 65504};
      return Below(2) == 0 ? kValues[Below(std::size(kValues))]
                           : static_cast<T>(static_cast<std::int32_t>(rng_())) / 64;
    } else if constexpr (std::is_same_v<T, std::string>) {
      // Each fragment is a complete UTF-8 sequence, so any concatenation is valid text that a
      // decoder has to accept.
      static const char* const kFragments[] = {"a",  "Z",  "0", " ", "/", "\"",
                                               "\\", "\n", "é", "€", "😀", "\x7f"};
      std::string text;
      const std::uint64_t n = Below(4) == 0 ? Below(200) : Below(6);
      for (std::uint64_t i = 0; i < n; ++i) text += kFragments[Below(std::size(kFragments))];
      return text;
    } else if constexpr (std::is_same_v<T, Bytes>) {
      Bytes bytes(Below(4) == 0 ? Below(300) : Below(8));
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng_());
      return bytes;
    } else {
      // The outermost message is made at depth 0 and nested ones down to depth 4 are filled. A
      // message at depth 5 stays empty, which ends the recursion for types that contain
      // themselves.
      ++depth_;
      T nested = depth_ > kMaxDepth ? T{} : Make<T>();
      --depth_;
      return nested;
    }
  }

  template <class T>
  void Fill(T& v) {
    v = Below(3) == 0 ? T{} : Value<T>();
  }
  template <class T>
  void Fill(std::optional<T>& v) {
    if (Below(2) == 0) v = Value<T>();
  }
  // Being no template, this overload is preferred to the vector one, so bytes are drawn as a
  // single value and not as a list.
  void Fill(Bytes& v) { v = Below(3) == 0 ? Bytes{} : Value<Bytes>(); }
  template <class T>
  void Fill(std::vector<T>& v) {
    // At the depth limit lists stay empty; otherwise they get 0 to 3 elements.
    const std::uint64_t n = depth_ >= kMaxDepth ? 0 : Below(4);
    for (std::uint64_t i = 0; i < n; ++i) v.push_back(Value<T>());
  }
  template <class K, class V>
  void Fill(std::map<K, V>& v) {
    const std::uint64_t n = depth_ >= kMaxDepth ? 0 : Below(4);
    // A key drawn twice overwrites its earlier value, so the map may hold fewer than n entries.
    for (std::uint64_t i = 0; i < n; ++i) v.insert_or_assign(Value<K>(), Value<V>());
  }

  template <auto P>
  void FillEntry(const Field<P>&, typename Field<P>::Class& m) {
    Fill(m.*P);
  }

  template <auto P>
  void FillEntry(const Oneof<P>&, typename Oneof<P>::Class& m) {
    // Zero leaves the variant unset and k picks alternative k. With two members the draw is 0, 1
    // or 2.
    const std::uint64_t chosen = Below(Oneof<P>::kCount + 1);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((chosen == I + 1 ? ((m.*P).template emplace<I + 1>(
                               Value<std::variant_alternative_t<I + 1, typename Oneof<P>::Type>>()),
                           0)
                        : 0),
       ...);
    }(std::make_index_sequence<Oneof<P>::kCount>{});
  }

  static constexpr int kMaxDepth = 4;
  std::mt19937_64 rng_;
  int depth_ = 0;
};

}  // namespace veln::rpc::proto::testing
