/*
 * Renders a refused address in two ways: a sentence from Message and a compact form from Debug,
 * made of the kind's name and its datum. Both switch on kind() before touching a datum, because
 * the accessors use std::get and throw when the variant holds another type. Varint faults have
 * their own name and message functions, and ToVarintError maps the reader's error to the type that
 * the address error stores.
 */
#include "types/multiaddr/multiaddr_error.h"

#include "types/debug/writer.h"

#include <cstdio>
#include <string_view>

namespace veln::types {
namespace {

std::string_view KindName(MultiaddrError::Kind kind) {
  using Kind = MultiaddrError::Kind;
  // With no default label, compilers that warn about unhandled enumerators can point here when a
  // kind is added; the return after the switch covers values outside the enumeration.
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
  // Reached only by a value outside the enumeration, which is then reported as input that ended
  // early.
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
      // The code is printed in decimal, so 0x1234 appears as "unknown protocol id: 4660".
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
      // The writer appends to the local string, which is why `debug` is returned afterwards. The
      // local does not hide the namespace, since a name before :: is looked up only among
      // namespaces, types and templates.
      debug::Writer(debug).Raw("(").QuotedText(error.text()).Raw(")");
      return debug;
    case Kind::UnknownProtocolId:
      return debug + "(" + std::to_string(error.protocol_id()) + ")";
    // The three kinds left have no datum to read, so the name stands alone, without parentheses.
    default:
      return debug;
  }
}

}  // namespace veln::types
