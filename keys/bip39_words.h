// The BIP-39 English word list, compiled into the library from data/bip39/english.txt (the build
// generates the table; nothing is read from disk at run time). Word i of the list encodes the
// 11-bit value i. The list is in ascending byte order, which FindBip39Word relies on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veln::keys {

inline constexpr std::size_t kBip39WordCount = 2048;

extern const std::array<std::string_view, kBip39WordCount> kBip39EnglishWords;

// The 11-bit value of `word`, matched exactly (case-sensitive); nullopt for a word not in the list.
std::optional<std::uint16_t> FindBip39Word(std::string_view word);

}  // namespace veln::keys
