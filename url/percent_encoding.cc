/*
 * Escapes bytes as "%XX" for a chosen URL component and turns such escapes back into bytes. The
 * sets are lookup tables built at compile time, larger ones extending smaller ones, and the
 * encoder asks InEncodeSet about each byte. Decoding needs no set, as it accepts any valid escape.
 */
#include "url/percent_encoding.h"

#include <array>

#include "url/ascii.h"

namespace veln::url::internal {
namespace {

using Table = std::array<bool, 128>;

constexpr Table Extend(Table table, std::string_view extra) {
  for (char c : extra) table[static_cast<unsigned char>(c)] = true;
  return table;
}

constexpr Table C0ControlTable() {
  Table table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table[0x7F] = true;
  return table;
}

constexpr Table kC0Control = C0ControlTable();
constexpr Table kFragment = Extend(kC0Control, " \"<>`");
constexpr Table kQuery = Extend(kC0Control, " \"#<>");
constexpr Table kSpecialQuery = Extend(kQuery, "'");
constexpr Table kPath = Extend(kQuery, "?`{}");
constexpr Table kUserinfo = Extend(kPath, "/:;=@[\\]^|");

const Table& TableOf(EncodeSet set) {
  switch (set) {
    case EncodeSet::kC0Control:
      return kC0Control;
    case EncodeSet::kFragment:
      return kFragment;
    case EncodeSet::kQuery:
      return kQuery;
    case EncodeSet::kSpecialQuery:
      return kSpecialQuery;
    case EncodeSet::kPath:
      return kPath;
    case EncodeSet::kUserinfo:
      return kUserinfo;
  }
  return kC0Control;  // not reached: the switch covers every set
}

}  // namespace

bool InEncodeSet(unsigned char byte, EncodeSet set) {
  // The range test must come first: the tables have 128 entries, so a larger byte would index past
  // the end.
  return byte >= 0x80 || TableOf(set)[byte];
}

void AppendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (InEncodeSet(byte, set)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      // '%' is in no set, so an existing "%41" passes through unchanged instead of becoming
      // "%2541".
      out += c;
    }
  }
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      // Skips both digits. Decoded output is not scanned again: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace veln::url::internal
