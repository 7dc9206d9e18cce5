// Messages made for the engine tests: one field of every kind the engine supports, and a message
// that nests itself for the recursion limit.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"

namespace veln::rpc::proto::testing {

// Used by Sample as an optional, a oneof member, a list element and a map value. Both fields are
// optional, so an empty Inner encodes to zero bytes and its presence shows only in the enclosing
// message.
struct Inner {
  std::optional<std::uint64_t> a;
  std::optional<std::string> s;

  static constexpr std::string_view kName = "Inner";
  static constexpr auto Fields() {
    return std::tuple{Field<&Inner::a>{1, "a"}, Field<&Inner::s>{2, "s"}};
  }
  bool operator==(const Inner&) const = default;
};

struct Sample {
  std::optional<std::uint64_t> u64;
  std::optional<std::uint32_t> u32;
  std::optional<std::int32_t> i32;
  std::optional<bool> flag;
  std::optional<float> f;
  std::optional<std::string> text;
  std::optional<Bytes> data;
  std::optional<Inner> inner;
  std::vector<std::uint64_t> numbers;
  std::vector<float> floats;
  std::vector<std::string> names;
  std::map<std::string, std::string> labels;
  // The monostate comes first and means that no member is set. The order of the other alternatives
  // must match the member list in Fields, because they are paired by position.
  std::variant<std::monostate, Inner, std::uint64_t> choice;
  std::vector<Inner> items;
  std::map<std::uint64_t, Inner> by_number;

  static constexpr std::string_view kName = "Sample";
  // The 15 entries cover field numbers 1 to 16, as choice takes both 13 and 14. Number 16 is the
  // first whose key needs two bytes.
  static constexpr auto Fields() {
    return std::tuple{
        Field<&Sample::u64>{1, "u64"},
        Field<&Sample::u32>{2, "u32"},
        Field<&Sample::i32>{3, "i32"},
        Field<&Sample::flag>{4, "flag"},
        Field<&Sample::f>{5, "f"},
        Field<&Sample::text>{6, "text"},
        Field<&Sample::data>{7, "data"},
        Field<&Sample::inner>{8, "inner"},
        Field<&Sample::numbers>{9, "numbers"},
        Field<&Sample::floats>{10, "floats"},
        Field<&Sample::names>{11, "names"},
        Field<&Sample::labels>{12, "labels"},
        Oneof<&Sample::choice>{"choice", {{{13, "first"}, {14, "second"}}}},
        Field<&Sample::items>{15, "items"},
        Field<&Sample::by_number>{16, "by_number"},
    };
  }
  // Floats are compared by value, so a Sample that holds a NaN is not equal to its own copy.
  bool operator==(const Sample&) const = default;
};

// A tree: every child is a Node again, so nesting depth is chosen by the input.
struct Node {
  // A vector may name its element type before that type is complete, which makes the
  // self-reference possible. The bytes 0a 02 0a 00 give a root with one child, which has one empty
  // child itself.
  std::vector<Node> children;

  static constexpr std::string_view kName = "Node";
  static constexpr auto Fields() { return std::tuple{Field<&Node::children>{1, "children"}}; }
  bool operator==(const Node&) const = default;
};

}  // namespace veln::rpc::proto::testing
