/*
 * Converts one component's value between its text and its content bytes. Text is first decoded by
 * ContentFromText, then judged by CheckValueContent, and only then appended, with a length prefix
 * if the kind has no fixed size. Bytes read from an address pass the same CheckValueContent, so
 * both directions accept the same values. AppendValueText goes back to text and relies on that
 * check, having no way to report a failure.
 */
#include "types/multiaddr/value_codec.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <limits>

#include "common/encoding/base58.h"
#include "common/encoding/uleb128.h"
#include "common/encoding/utf8.h"

namespace veln::types {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Base58 text of kMaxPeerIdBytes bytes is at most this long (log 256 / log 58 < 1.3658).
constexpr std::size_t kMaxPeerIdTextLength = kMaxPeerIdBytes * 13658 / 10000 + 1;

// A view without a copy, valid only while the bytes behind it live.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Each kind has one message, shared by the text decoders and CheckValueContent, so a bad value
// reads the same whichever step refuses it.
MultiaddrError Unparsable(ValueKind kind) {
  switch (kind) {
    case ValueKind::Ip4:
      return MultiaddrError::ParsingError("invalid IPv4 address");
    case ValueKind::Ip6:
      return MultiaddrError::ParsingError("invalid IPv6 address");
    case ValueKind::Port:
      return MultiaddrError::ParsingError("invalid port number");
    case ValueKind::DomainName:
      return MultiaddrError::ParsingError("invalid domain name");
    case ValueKind::PeerId:
      return MultiaddrError::ParsingError("invalid peer id");
    case ValueKind::Path:
      return MultiaddrError::ParsingError("invalid unix path");
    case ValueKind::None:
      break;
  }
  return MultiaddrError::ParsingError("unexpected value");
}

// inet_pton reads a C string, so a text with a NUL in it is refused here rather than cut short.
template <std::size_t N>
Result<Bytes, MultiaddrError> ParseIp(ValueKind kind, int family, std::string_view text) {
  // N has to suit the family, as inet_pton writes 4 bytes for AF_INET and 16 for AF_INET6.
  std::array<std::uint8_t, N> address{};
  std::string terminated(text);
  // Success is exactly 1; inet_pton returns 0 for unparsable text and -1 for an unknown family.
  if (terminated.find('\0') != std::string::npos ||
      inet_pton(family, terminated.c_str(), address.data()) != 1) {
    return Err(Unparsable(kind));
  }
  return Bytes(address.begin(), address.end());
}

Result<Bytes, MultiaddrError> ParsePort(std::string_view text) {
  std::uint16_t port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // Comparing `end` refuses trailing characters such as "80x", while `error` catches "65536",
  // which does not fit 16 bits. Leading zeros pass, so "0080" is stored as port 80 and prints as
  // "80".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return Err(Unparsable(ValueKind::Port));
  }
  // High byte first: 8080 is 0x1F90 and becomes 1F 90.
  return Bytes{static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port & 0xFF)};
}

// The content bytes of a value given as text; CheckValueContent still has to accept them.
Result<Bytes, MultiaddrError> ContentFromText(ValueKind kind, std::string_view text) {
  switch (kind) {
    case ValueKind::Ip4:
      return ParseIp<4>(kind, AF_INET, text);
    case ValueKind::Ip6:
      return ParseIp<16>(kind, AF_INET6, text);
    case ValueKind::Port:
      return ParsePort(text);
    case ValueKind::PeerId: {
      auto decoded = Base58Decode(text, kMaxPeerIdTextLength);
      if (!decoded.ok()) return Err(Unparsable(kind));
      return std::move(decoded).value();
    }
    case ValueKind::DomainName:
    case ValueKind::Path: {
      // The text is copied as it stands; emptiness, UTF-8 and slashes are left to
      // CheckValueContent.
      auto bytes = AsBytes(text);
      return Bytes(bytes.begin(), bytes.end());
    }
    case ValueKind::None:
      break;
  }
  return Bytes{};
}

// A multihash: varint hash code, varint digest length, exactly that many digest bytes.
bool IsMultihash(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxPeerIdBytes) return false;
  auto code = ReadUleb128(bytes);
  if (!code.ok()) return false;
  bytes = bytes.subspan(code->length);
  auto length = ReadUleb128(bytes);
  // The subtraction cannot wrap, because the length varint was read from these same bytes. For 00
  // 02 AA BB, three bytes remain after the code, one is the length, and 3 - 1 equals the stated 2.
  // Bytes missing or left over both fail, and the hash code itself is not restricted.
  return length.ok() && bytes.size() - length->length == length->value;
}

std::string Ip4Text(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(bytes[i]);
  }
  return text;
}

// RFC 5952: lowercase groups without leading zeros, the longest run of two or more zero groups
// (the first of equal runs) as "::", IPv4-mapped addresses with the IPv4 part in dotted form.
std::string Ip6Text(std::span<const std::uint8_t> bytes) {
  std::array<std::uint16_t, 8> groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i] = static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  }
  if (groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 && groups[4] == 0 &&
      groups[5] == 0xFFFF) {
    return "::ffff:" + Ip4Text(bytes.subspan(12));
  }
  // An index past the last group means "no run", so the writing loop never meets it. Starting the
  // length at 1 makes a lone zero group print as "0".
  std::size_t best = groups.size();
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < groups.size();) {
    std::size_t run = 0;
    while (i + run < groups.size() && groups[i + run] == 0) ++run;
    // Strictly greater keeps the first of two equal runs.
    if (run > best_length) {
      best = i;
      best_length = run;
    }
    // Skips the whole run just measured, so its tail is not counted again as a shorter run.
    i += run == 0 ? 1 : run;
  }
  std::string text;
  for (std::size_t i = 0; i < groups.size();) {
    if (i == best) {
      text += "::";
      i += best_length;
      continue;
    }
    // No separator is added at the start or right after "::". For 2001:db8:0:0:0:0:0:1 the run
    // starts at group 2 with length 5, giving "2001:db8", then "::", then "1"; eight zero groups
    // give just "::".
    if (!text.empty() && text.back() != ':') text += ':';
    // A 16-bit group has at most four hexadecimal digits, and to_chars writes no terminator, so
    // the text is appended by its end pointer.
    char digits[5];
    auto end = std::to_chars(digits, digits + sizeof digits, groups[i], 16).ptr;
    text.append(digits, end);
    ++i;
  }
  return text;
}

}  // namespace

Status<MultiaddrError> AppendValueFromText(ValueKind kind, std::string_view text, Bytes& out) {
  VELN_TRY(Bytes content, ContentFromText(kind, text));
  // Checked before anything is written, so a refused value leaves `out` as it was.
  VELN_CHECK(CheckValueContent(kind, content));
  if (!FixedValueSize(kind).has_value()) {
    // The prefix is a 32-bit varint, and a longer content would have its length cut by the cast.
    // The name "a.b" is written as 03 61 2E 62.
    if (content.size() > std::numeric_limits<std::uint32_t>::max()) return Err(Unparsable(kind));
    AppendUleb128(static_cast<std::uint32_t>(content.size()), out);
  }
  out.insert(out.end(), content.begin(), content.end());
  return {};
}

// Sizes of the fixed kinds are not tested here: the caller must already have cut the content to
// FixedValueSize, as the text functions index into it directly.
Status<MultiaddrError> CheckValueContent(ValueKind kind, std::span<const std::uint8_t> content) {
  bool valid = true;
  switch (kind) {
    case ValueKind::DomainName:
      // A "/" would end the name in the text form.
      valid = !content.empty() && IsValidUtf8(AsText(content)) &&
              AsText(content).find('/') == std::string_view::npos;
      break;
    case ValueKind::Path:
      // Slashes are allowed, unlike in a name, because a path takes the whole rest of the text.
      valid = !content.empty() && IsValidUtf8(AsText(content));
      break;
    case ValueKind::PeerId:
      valid = IsMultihash(content);
      break;
    case ValueKind::None:
    case ValueKind::Ip4:
    case ValueKind::Ip6:
    case ValueKind::Port:
      break;  // fixed sizes: every content is an address or port
  }
  if (!valid) return Err(Unparsable(kind));
  return {};
}

void AppendValueText(ValueKind kind, std::span<const std::uint8_t> content, std::string& out) {
  switch (kind) {
    case ValueKind::Ip4:
      out += Ip4Text(content);
      break;
    case ValueKind::Ip6:
      out += Ip6Text(content);
      break;
    case ValueKind::Port:
      // The bytes are promoted to int before the shift, so 1F 90 gives 7936 + 144 = 8080.
      out += std::to_string(content[0] << 8 | content[1]);
      break;
    case ValueKind::PeerId:
      out += Base58Encode(content);
      break;
    case ValueKind::DomainName:
    case ValueKind::Path:
      out += AsText(content);
      break;
    case ValueKind::None:
      break;
  }
}

}  // namespace veln::types
