// A string literal usable as a template argument, so that a kind's name is part of its type.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace veln::types::record {

template <std::size_t N>
struct FixedString {
  char chars[N] = {};

  constexpr FixedString(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

}  // namespace veln::types::record
