/*
 * Normalises text in three ICU passes: decode to UTF-16, decompose, encode back to UTF-8. Each
 * pass allocates for the worst case, lets ICU fill the buffer and shrinks it to the reported
 * length, so running out of room is not an expected outcome and any ICU failure ends the process.
 */
#include "keys/nfkd.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <string>
#include <vector>

#include "keys/internal_failure.h"

namespace veln::keys {
namespace {

using Utf16Buffer = std::vector<UChar, WipingAllocator<UChar>>;

// NFKD turns one UTF-16 code unit into at most 18.
constexpr std::size_t kNfkdExpansion = 18;

void CheckIcu(const char* step, UErrorCode status) {
  // Warnings do not count as failures. ASCII "abc" fills its 3-unit buffer exactly, and ICU then
  // warns that no terminator fitted, which is harmless because lengths are carried separately.
  if (U_FAILURE(status)) InternalFailure((std::string(step) + ": " + u_errorName(status)).c_str());
}

Utf16Buffer ToUtf16(std::string_view utf8) {
  // UTF-16 never needs more code units than UTF-8 has bytes.
  Utf16Buffer out(utf8.size());
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  CheckIcu("ICU UTF-8 decoding", status);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

Utf16Buffer Nfkd(const Utf16Buffer& source) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = unorm2_getNFKDInstance(&status);
  CheckIcu("ICU NFKD data", status);
  Utf16Buffer out(source.size() * kNfkdExpansion);
  const int32_t length =
      unorm2_normalize(normalizer, source.data(), static_cast<int32_t>(source.size()), out.data(),
                       static_cast<int32_t>(out.size()), &status);
  CheckIcu("ICU NFKD", status);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

SecureBytes ToUtf8(const Utf16Buffer& utf16) {
  // A UTF-16 code unit needs at most three UTF-8 bytes.
  SecureBytes out(utf16.size() * 3);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(reinterpret_cast<char*>(out.data()), static_cast<int32_t>(out.size()), &length,
              utf16.data(), static_cast<int32_t>(utf16.size()), &status);
  CheckIcu("ICU UTF-8 encoding", status);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

SecureBytes NfkdText(std::string_view utf8) {
  // At the limit of 2^20 bytes the buffers reach 18,874,368 UTF-16 units and 56,623,104 UTF-8
  // bytes, so the int32_t casts in the passes cannot overflow.
  if (utf8.size() > kMaxNfkdInputBytes) InternalFailure("NFKD of an overlong text");
  // An empty vector may have a null data pointer, so empty text never reaches ICU.
  if (utf8.empty()) return {};
  return ToUtf8(Nfkd(ToUtf16(utf8)));
}

}  // namespace veln::keys
