#include "types/multiaddr/multiaddr_error.h"

#include <cstdio>
#include <string_view>

namespace veln::types {
namespace {

std::string_view KindName(MultiaddrError::Kind kind) {
  using Kind = MultiaddrError::Kind;
  switch (kind) {
    case Kind::DataLessThanLen:
      return "DataLessThanLen";
    case Kind::InvalidMultiaddr:
      return "InvalidMultiaddr";
    case Kind::InvalidProtocolString:
      return "InvalidProtocolString";
    case Kind::InvalidUvar:
      return "InvalidUvar";
    case Kind::ParsingError:
      return "ParsingError";
    case Kind::UnknownProtocolId:
      return "UnknownProtocolId";
    case Kind::UnknownProtocolString:
      return "UnknownProtocolString";
  }
  return "MultiaddrError";
}

std::string_view VarintName(VarintError error) {
  switch (error) {
    case VarintError::Insufficient:
      return "Insufficient";
    case VarintError::Overflow:
      return "Overflow";
    case VarintError::NotMinimal:
      return "NotMinimal";
  }
  return "VarintError";
}

std::string_view VarintMessage(VarintError error) {
  switch (error) {
    case VarintError::Insufficient:
      return "not enough input bytes";
    case VarintError::Overflow:
      return "input bytes exceed maximum";
    case VarintError::NotMinimal:
      return "encoding is not minimal";
  }
  return "invalid varint";
}

// A text datum in its debug form: in double quotes, with quotes, backslashes and control
// characters escaped. Bytes from 0x80 up pass through unchanged.
std::string QuoteDebug(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\0':
        quoted += "\\0";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace

VarintError ToVarintError(Uleb128Error error) {
  switch (error) {
    case Uleb128Error::UnexpectedEnd:
      return VarintError::Insufficient;
    case Uleb128Error::Overflow:
      return VarintError::Overflow;
    case Uleb128Error::NotMinimal:
      return VarintError::NotMinimal;
  }
  return VarintError::Insufficient;
}

std::string Message(const MultiaddrError& error) {
  using Kind = MultiaddrError::Kind;
  switch (error.kind()) {
    case Kind::DataLessThanLen:
      return "we have less data than indicated by length";
    case Kind::InvalidMultiaddr:
      return "invalid multiaddr";
    case Kind::InvalidProtocolString:
      return "invalid protocol string";
    case Kind::InvalidUvar:
      return "failed to decode unsigned varint: " +
             std::string(VarintMessage(error.varint_error()));
    case Kind::ParsingError:
      return "failed to parse: " + error.text();
    case Kind::UnknownProtocolId:
      return "unknown protocol id: " + std::to_string(error.protocol_id());
    case Kind::UnknownProtocolString:
      return "unknown protocol string: " + error.text();
  }
  return "invalid multiaddr";
}

std::string Debug(const MultiaddrError& error) {
  using Kind = MultiaddrError::Kind;
  std::string debug(KindName(error.kind()));
  switch (error.kind()) {
    case Kind::InvalidUvar:
      return debug + "(" + std::string(VarintName(error.varint_error())) + ")";
    case Kind::ParsingError:
    case Kind::UnknownProtocolString:
      return debug + "(" + QuoteDebug(error.text()) + ")";
    case Kind::UnknownProtocolId:
      return debug + "(" + std::to_string(error.protocol_id()) + ")";
    default:
      return debug;
  }
}

}  // namespace veln::types
