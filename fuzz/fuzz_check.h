// What every fuzz target shares: a property check that stops the run with the property's name, so
// libFuzzer records the input as a crash, and views of the input as bytes and as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace veln::fuzz {

inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The input's first byte picks one of `choices` decoders; the rest is that decoder's input.
struct Selected {
  unsigned choice;
  std::span<const std::uint8_t> rest;
};

inline Selected Select(const std::uint8_t* data, std::size_t size, unsigned choices) {
  if (size == 0) return {choices, {}};
  return {data[0] % choices, {data + 1, size - 1}};
}

}  // namespace veln::fuzz
