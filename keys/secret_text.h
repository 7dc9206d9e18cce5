// Secret text (phrases, passphrases) held in wiping bytes (veln::SecureBytes), read as UTF-8, and
// the byte view of a text for hashing it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/secure_bytes.h"

namespace veln::keys {

inline std::string_view AsText(const SecureBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace veln::keys
