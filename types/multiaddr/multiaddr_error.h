// MultiaddrError: why a network address (multiaddr) text or byte form was refused. Seven kinds;
// four carry a datum: InvalidUvar the varint fault, ParsingError a short reason text,
// UnknownProtocolId the protocol code, UnknownProtocolString the protocol name as written.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "common/encoding/uleb128.h"

namespace veln::types {

// Why an unsigned varint could not be read.
enum class VarintError {
  Insufficient,  // the input ends inside the varint
  Overflow,      // the value does not fit the target width
  NotMinimal,    // the encoding has a redundant trailing zero group
};

VarintError ToVarintError(Uleb128Error error);

class MultiaddrError {
 public:
  enum class Kind {
    DataLessThanLen,        // a value is shorter than its size or length prefix says
    InvalidMultiaddr,       // the text does not begin with "/"
    InvalidProtocolString,  // a protocol that needs a value has none
    InvalidUvar,            // a protocol code or length is not a valid varint
    ParsingError,           // a value does not parse (address, port, name, peer id, path)
    UnknownProtocolId,      // the byte form names a protocol code not supported here
    UnknownProtocolString,  // the text names a protocol not supported here
  };

  static MultiaddrError DataLessThanLen() { return MultiaddrError(Kind::DataLessThanLen, {}); }
  static MultiaddrError InvalidMultiaddr() { return MultiaddrError(Kind::InvalidMultiaddr, {}); }
  static MultiaddrError InvalidProtocolString() {
    return MultiaddrError(Kind::InvalidProtocolString, {});
  }
  static MultiaddrError InvalidUvar(VarintError error) {
    return MultiaddrError(Kind::InvalidUvar, error);
  }
  static MultiaddrError ParsingError(std::string reason) {
    return MultiaddrError(Kind::ParsingError, std::move(reason));
  }
  static MultiaddrError UnknownProtocolId(std::uint32_t code) {
    return MultiaddrError(Kind::UnknownProtocolId, code);
  }
  static MultiaddrError UnknownProtocolString(std::string name) {
    return MultiaddrError(Kind::UnknownProtocolString, std::move(name));
  }

  Kind kind() const { return kind_; }

  // The datum; each is meaningful only for the kinds named above.
  VarintError varint_error() const { return std::get<VarintError>(datum_); }
  const std::string& text() const { return std::get<std::string>(datum_); }
  std::uint32_t protocol_id() const { return std::get<std::uint32_t>(datum_); }

  bool operator==(const MultiaddrError&) const = default;

 private:
  using Datum = std::variant<std::monostate, VarintError, std::string, std::uint32_t>;
  MultiaddrError(Kind kind, Datum datum) : kind_(kind), datum_(std::move(datum)) {}

  Kind kind_;
  Datum datum_;
};

// The display text, e.g. "unknown protocol string: foo".
std::string Message(const MultiaddrError& error);

// The debug form: the kind's name, with the datum in parentheses for the last four kinds, a text
// datum quoted, e.g. UnknownProtocolString("foo").
std::string Debug(const MultiaddrError& error);

}  // namespace veln::types
