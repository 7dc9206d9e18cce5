// Unicode NFKD of secret text (phrase words, passphrases), computed with ICU into wiping buffers
// only: every intermediate UTF-16 and UTF-8 copy is sized up front so that ICU writes into it and
// never allocates a copy of its own. Bytes that are not valid UTF-8 become U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/secure_bytes.h"

namespace veln::keys {

// The longest text NfkdText takes (a programming error beyond it): its NFKD, up to 18 UTF-16 units
// per input byte, must stay within ICU's 32-bit lengths.
inline constexpr std::size_t kMaxNfkdInputBytes = std::size_t{1} << 20;

SecureBytes NfkdText(std::string_view utf8);

}  // namespace veln::keys
