/*
 * Converts between bytes and padded Base64 text through libsodium, with two checks of its own
 * around the decoder: the characters before the call, the stopping point after it.
 */
#include "common/encoding/base64.h"

#include <sodium.h>

namespace veln {
namespace {
constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

// libsodium's decoder maps every byte from 0x80 up to "/", so the alphabet is checked here first.
bool OnlyAlphabetAndPadding(std::string_view text) {
  for (char c : text) {
    const bool in_alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    if (!in_alphabet) return false;
  }
  return true;
}
}  // namespace

std::string_view Message(Base64Error error) {
  switch (error) {
    case Base64Error::InvalidText:
      return "invalid Base64 text";
  }
  return "invalid Base64 text";
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  // sodium_base64_ENCODED_LEN counts the terminating NUL, which the string drops again.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
  text.pop_back();
  return text;
}

Result<std::vector<std::uint8_t>, Base64Error> Base64Decode(std::string_view text) {
  if (!OnlyAlphabetAndPadding(text)) return Err(Base64Error::InvalidText);
  // Three bytes for each four characters, plus three to cover a remainder: 4 characters get 6
  // bytes. The resize below cuts the buffer to the decoded length.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it cannot use and may still
  // return 0. For "QQ==QQ==" it stops after four characters, so only the comparison with the end
  // of the text refuses the rest.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, kVariant) != 0 ||
      end != text.data() + text.size()) {
    return Err(Base64Error::InvalidText);
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace veln
