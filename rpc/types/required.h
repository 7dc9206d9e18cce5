// The steps every message conversion repeats: a required field's value or the missing-field error
// naming it; a text parsed into a value type or the invalid-field error naming it; a required
// nested message converted, its own error returned unchanged.
//
// Each step has a member form, `Required<&M::epoch>(message)`, that names the field as M's field
// list does, and a form taking the name, for the errors that name a field otherwise.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "rpc/proto/message.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types {

template <class T>
Result<T, utils::TryFromProtoError> Required(const std::optional<T>& field,
                                             std::string_view name) {
  if (!field) return Err(utils::TryFromProtoError::missing(name));
  return *field;
}

template <auto Member>
auto Required(const proto::MessageOf<Member>& message) {
  return Required(message.*Member, proto::kFieldName<Member>);
}

// `parse(value)` returns a Result whose error has a display text; a failure is reported as the
// field `name` being invalid, with that text as description.
template <class V, class Parse>
auto ParseField(const V& value, std::string_view name, Parse parse)
    -> Result<typename decltype(parse(value))::value_type, utils::TryFromProtoError> {
  auto parsed = parse(value);
  if (!parsed.ok()) return Err(utils::TryFromProtoError::invalid(name, parsed.error()));
  return std::move(parsed).value();
}

// Missing `name` when absent, otherwise ParseField.
template <class T, class Parse>
auto ParseRequired(const std::optional<T>& field, std::string_view name, Parse parse)
    -> decltype(ParseField(*field, name, parse)) {
  if (!field) return Err(utils::TryFromProtoError::missing(name));
  return ParseField(*field, name, parse);
}

template <auto Member, class Parse>
auto ParseRequired(const proto::MessageOf<Member>& message, Parse parse) {
  return ParseRequired(message.*Member, proto::kFieldName<Member>, parse);
}

// Missing `name` when absent, otherwise `convert(*field)` with its error unchanged, so that the
// error names the inner field.
template <class T, class Convert>
auto ConvertRequired(const std::optional<T>& field, std::string_view name, Convert convert)
    -> decltype(convert(*field)) {
  if (!field) return Err(utils::TryFromProtoError::missing(name));
  return convert(*field);
}

template <auto Member, class Convert>
auto ConvertRequired(const proto::MessageOf<Member>& message, Convert convert) {
  return ConvertRequired(message.*Member, proto::kFieldName<Member>, convert);
}

}  // namespace veln::rpc::types
