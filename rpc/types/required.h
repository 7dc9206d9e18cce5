// The steps every message conversion repeats: a required field's value, or the missing-field error
// naming it; a required text parsed into a value type, or the invalid-field error naming it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "rpc/utils/try_from_proto_error.h"

namespace veln::rpc::types {

template <class T>
Result<T, utils::TryFromProtoError> Required(const std::optional<T>& field,
                                             std::string_view name) {
  if (!field) return Err(utils::TryFromProtoError::missing(name));
  return *field;
}

// `parse(text)` returns a Result whose error has a display text; its failure is reported as the
// field `name` being invalid.
template <class Parse>
auto ParseField(std::string_view text, std::string_view name, Parse parse)
    -> Result<typename decltype(parse(text))::value_type, utils::TryFromProtoError> {
  auto parsed = parse(text);
  if (!parsed.ok()) return Err(utils::TryFromProtoError::invalid(name, parsed.error()));
  return std::move(parsed).value();
}

}  // namespace veln::rpc::types
