#include "url/utf8.h"

namespace veln::url::internal {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at the start of `bytes`, or 0 when the first byte does not
// begin one. A return of 0 with `*subpart` set tells how many bytes the ill-formed prefix spans.
std::size_t WellFormedLength(std::string_view bytes, std::size_t* subpart) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  *subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (i >= bytes.size()) return 0;
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next < lower || next > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    *subpart = i + 1;
  }
  return needed + 1;
}

}  // namespace

std::string ToValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t subpart = 0;
    const std::size_t length = WellFormedLength(bytes, &subpart);
    if (length > 0) {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    } else {
      out.append(kReplacement);
      bytes.remove_prefix(subpart);
    }
  }
  return out;
}

}  // namespace veln::url::internal
