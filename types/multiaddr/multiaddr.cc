#include "types/multiaddr/multiaddr.h"

#include "common/encoding/uleb128.h"
#include "types/multiaddr/protocol.h"
#include "types/multiaddr/value_codec.h"

namespace veln::types {
namespace {

struct Component {
  const Protocol* protocol;
  std::span<const std::uint8_t> content;
};

Result<std::uint32_t, MultiaddrError> ReadVarint(std::span<const std::uint8_t>& input) {
  auto read = ReadUleb128(input);
  if (!read.ok()) return Err(MultiaddrError::InvalidUvar(ToVarintError(read.error())));
  input = input.subspan(read->length);
  return read->value;
}

// Reads the component at the front of `input` and advances past it.
Result<Component, MultiaddrError> ReadComponent(std::span<const std::uint8_t>& input) {
  VELN_TRY(std::uint32_t code, ReadVarint(input));
  const Protocol* protocol = FindProtocol(code);
  if (protocol == nullptr) return Err(MultiaddrError::UnknownProtocolId(code));
  std::size_t size = 0;
  if (auto fixed = FixedValueSize(protocol->value)) {
    size = *fixed;
  } else {
    VELN_TRY(size, ReadVarint(input));
  }
  if (input.size() < size) return Err(MultiaddrError::DataLessThanLen());
  Component component{protocol, input.first(size)};
  input = input.subspan(size);
  VELN_CHECK(CheckValueContent(protocol->value, component.content));
  return component;
}

// Takes the next "/"-separated part of `rest` (up to the next "/" or the end) and moves past it;
// false once the last part has been taken.
bool NextPart(std::string_view& rest, bool& exhausted, std::string_view& part) {
  if (exhausted) return false;
  std::size_t slash = rest.find('/');
  part = rest.substr(0, slash);
  if (slash == std::string_view::npos) {
    exhausted = true;
  } else {
    rest.remove_prefix(slash + 1);
  }
  return true;
}

}  // namespace

Result<Multiaddr, MultiaddrError> Multiaddr::from_str(std::string_view text) {
  if (text.empty()) return Multiaddr();
  if (text.front() != '/') return Err(MultiaddrError::InvalidMultiaddr());
  std::string_view rest = text.substr(1);
  bool exhausted = false;
  std::vector<std::uint8_t> bytes;
  std::string_view name;
  while (NextPart(rest, exhausted, name)) {
    const Protocol* protocol = FindProtocol(name);
    if (protocol == nullptr) return Err(MultiaddrError::UnknownProtocolString(std::string(name)));
    AppendUleb128(protocol->code, bytes);
    if (protocol->value == ValueKind::None) continue;
    std::string_view value;
    if (protocol->value == ValueKind::Path) {
      if (exhausted) return Err(MultiaddrError::InvalidProtocolString());
      value = rest;  // a path takes the whole rest of the text, slashes included
      exhausted = true;
    } else if (!NextPart(rest, exhausted, value)) {
      return Err(MultiaddrError::InvalidProtocolString());
    }
    VELN_CHECK(AppendValueFromText(protocol->value, value, bytes));
  }
  return Multiaddr(std::move(bytes));
}

Result<Multiaddr, MultiaddrError> Multiaddr::from_bytes(std::span<const std::uint8_t> bytes) {
  std::span<const std::uint8_t> rest = bytes;
  while (!rest.empty()) {
    VELN_TRY(Component component, ReadComponent(rest));
    // In text a path takes the rest of the address, so a path followed by more components would
    // print as a text that reads back as one longer path.
    if (component.protocol->value == ValueKind::Path && !rest.empty()) {
      return Err(MultiaddrError::ParsingError("invalid unix path"));
    }
  }
  return Multiaddr(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::string Multiaddr::to_string() const {
  std::string text;
  std::span<const std::uint8_t> rest = bytes_;
  while (!rest.empty()) {
    // The bytes were checked when the address was made, so reading cannot fail here.
    Component component = ReadComponent(rest).value();
    text += '/';
    text += component.protocol->name;
    if (component.protocol->value == ValueKind::None) continue;
    text += '/';
    AppendValueText(component.protocol->value, component.content, text);
  }
  return text;
}

}  // namespace veln::types
