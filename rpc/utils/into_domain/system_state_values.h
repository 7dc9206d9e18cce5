// What the conversions of the node's system-state messages into domain records share: their error
// (a plain text), required and optional fields, the parsers of the texts and bytes the node sends
// (addresses, object IDs, keys, network addresses, 32-byte values) with their failure texts, the
// ordered-map conversion, and the report records.
//
// The error text is "Missing {field}" for an absent required field, or a fixed text for a value
// that does not parse. A nested conversion passes its text up unchanged, so the text names the
// innermost field. The field helpers take the member, `Required<&M::epoch>(message)`, and name
// the field as M's field list does. Map entries are taken in key order, the key before the value;
// when two key texts parse to the same key, the one that sorts last wins.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/result.h"
#include "common/secure_bytes.h"
#include "common/text_error.h"
#include "rpc/proto/message.h"
#include "rpc/proto/veln/system_state.h"
#include "types/base/address.h"
#include "types/base/bytes32.h"
#include "types/committee/validator_keys.h"
#include "types/crypto/bls.h"
#include "types/digests/digest.h"
#include "types/multiaddr/multiaddr.h"
#include "types/object/object_id.h"

namespace veln::rpc::utils {

// Why a system-state message did not convert: the text of the first failure, "Missing {field}",
// "Invalid {name}: {reason}" or a fixed text.
using SystemStateError = TextError<struct SystemStateErrorTag>;

// The result of a system-state conversion: the record, or the first failure.
template <class T>
using StateResult = Result<T, SystemStateError>;

// "Missing {field}".
std::string Missing(std::string_view field);

// The value of the field `Member`: T of its std::optional<T>.
template <auto Member>
using FieldValue = typename proto::MemberPointerTraits<decltype(Member)>::Type::value_type;

// What `parse(value, name)` returns for the value of the field `Member`.
template <auto Member, class Parse>
using ParsedField = std::invoke_result_t<Parse&, const FieldValue<Member>&, std::string_view>;

template <auto Member>
StateResult<FieldValue<Member>> Required(const proto::MessageOf<Member>& message) {
  const auto& field = message.*Member;
  if (!field) return Err(Missing(proto::kFieldName<Member>));
  return *field;
}

// A required field that goes through `parse(value, name)`.
template <auto Member, class Parse>
ParsedField<Member, Parse> ParseRequired(const proto::MessageOf<Member>& message, Parse parse) {
  constexpr std::string_view name = proto::kFieldName<Member>;
  const auto& field = message.*Member;
  if (!field) return Err(Missing(name));
  return parse(*field, name);
}

// An optional field: absent stays absent, present goes through `parse(value, name)`.
template <auto Member, class Parse>
StateResult<std::optional<typename ParsedField<Member, Parse>::value_type>> ParseOptional(
    const proto::MessageOf<Member>& message, Parse parse) {
  using T = typename ParsedField<Member, Parse>::value_type;
  const auto& field = message.*Member;
  if (!field) return std::optional<T>();
  VELN_TRY(T value, parse(*field, proto::kFieldName<Member>));
  return std::optional<T>(std::move(value));
}

// "Invalid {name}: {reason}".
std::string Invalid(std::string_view name, std::string_view reason);

// Value parsers. Those taking a name fail with "Invalid {name}: {the parser's text}".
StateResult<veln::types::VelnAddress> ParseVelnAddress(std::string_view text);  // "Invalid VelnAddress"
// Fails with `failure`, a fixed text that differs between the maps of the state.
StateResult<veln::types::ObjectID> ParseObjectId(std::string_view text, std::string_view failure);
StateResult<veln::types::Multiaddr> ParseNetworkAddress(std::string_view text, std::string_view name);

// A key or signature of the signature library (veln::types::BlsPublicKey, veln::types::BlsSignature,
// veln::types::NetworkPublicKey): its `from_bytes` decides which bytes it accepts.
template <class Key>
StateResult<Key> ParseKeyBytes(const proto::Bytes& bytes, std::string_view name) {
  auto key = Key::from_bytes(bytes);
  if (!key.ok()) return Err(Invalid(name, key.error().message()));
  return *key;
}

// A 32-byte commitment or key: "{name} must be 32 bytes" for any other length. The staging copy
// is wiped, as it may hold a decryption key.
template <class Value>
StateResult<Value> ParseBytes32(const proto::Bytes& bytes, std::string_view name) {
  if (bytes.size() != veln::types::Digest::kLength) {
    return Err(std::string(name) + " must be 32 bytes");
  }
  veln::types::Bytes32 staged{};
  std::copy(bytes.begin(), bytes.end(), staged.begin());
  Value value(staged);
  Wipe(staged.data(), staged.size());
  return value;
}

// The value of the Result a conversion `F` returns for an `Arg`.
template <class F, class Arg>
using ConvertedValue = typename std::invoke_result_t<F&, const Arg&>::value_type;

// Converts every entry of a map in key order: the key by `convert_key`, then the value by
// `convert_value`; the first failure ends it.
template <class Key, class Value, class ConvertKey, class ConvertValue>
StateResult<std::map<ConvertedValue<ConvertKey, Key>, ConvertedValue<ConvertValue, Value>>>
ConvertMap(const std::map<Key, Value>& entries, ConvertKey convert_key,
           ConvertValue convert_value) {
  std::map<ConvertedValue<ConvertKey, Key>, ConvertedValue<ConvertValue, Value>> converted;
  for (const auto& [key, value] : entries) {
    VELN_TRY(auto parsed_key, convert_key(key));
    VELN_TRY(auto parsed_value, convert_value(value));
    converted.insert_or_assign(std::move(parsed_key), std::move(parsed_value));
  }
  return converted;
}

// The reporters of one entry of a report record, in order: "Invalid VelnAddress" for a text that
// does not parse. Duplicates collapse.
StateResult<std::set<veln::types::VelnAddress>> ConvertReporters(const proto::veln::ReporterSet& set);

// Reported address text to its reporters: keys and reporters "Invalid VelnAddress".
StateResult<std::map<veln::types::VelnAddress, std::set<veln::types::VelnAddress>>> convert_report_records(
    const std::map<std::string, proto::veln::ReporterSet>& records);

}  // namespace veln::rpc::utils
