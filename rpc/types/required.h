// The steps every message conversion repeats: a required field's value or the missing-field error
// naming it; a text parsed into a value type or the invalid-field error naming it; a required
// nested message converted, its own error returned unchanged.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types {

template <class T>
Result<T, utils::TryFromProtoError> Required(const std::optional<T>& field,
                                             std::string_view name) {
  if (!field) return Err(utils::TryFromProtoError::missing(name));
  return *field;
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

// Missing `name` when absent, otherwise `convert(*field)` with its error unchanged, so that the
// error names the inner field.
template <class T, class Convert>
auto ConvertRequired(const std::optional<T>& field, std::string_view name, Convert convert)
    -> decltype(convert(*field)) {
  if (!field) return Err(utils::TryFromProtoError::missing(name));
  return convert(*field);
}

}  // namespace veln::rpc::types
