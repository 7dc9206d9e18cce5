// Debug text of protobuf messages, written from their field tables. It reaches users inside error
// texts and log events, so its shape is fixed: `Name { field: value, ... }`, an optional field as
// `None` or `Some(value)`, texts in double quotes with escapes, bytes as a byte-string literal
// (b"..."), numbers in decimal, an enumeration by its value name where the table gives names.
// Only the kinds of field that messages printed this way hold are supported.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "common/encoding/debug_escape.h"
#include "rpc/proto/message.h"

namespace veln::rpc::proto {

template <Message M>
void AppendDebugText(std::string& out, const M& message);

namespace debug_detail {

template <class T>
void AppendValue(std::string& out, const T& value, EnumNames names) {
  if constexpr (std::is_same_v<T, std::string>) {
    AppendQuotedText(out, value);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    AppendByteStringLiteral(out, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    if (value >= 0 && static_cast<std::uint64_t>(value) < names.size()) {
      out += names[static_cast<std::size_t>(value)];
    } else {
      out += std::to_string(value);
    }
  } else {
    static_assert(Message<T>, "debug text has no form for this kind of field");
    AppendDebugText(out, value);
  }
}

template <class T>
void AppendMember(std::string& out, const T& value, EnumNames names) {
  AppendValue(out, value, names);
}

template <class T>
void AppendMember(std::string& out, const std::optional<T>& value, EnumNames names) {
  if (!value) {
    out += "None";
    return;
  }
  out += "Some(";
  AppendValue(out, *value, names);
  out += ")";
}

template <auto P>
void AppendEntry(std::string& out, const Field<P>& field, const typename Field<P>::Class& message,
                 bool& first) {
  out += first ? " " : ", ";
  first = false;
  out.append(field.name).append(": ");
  AppendMember(out, message.*P, field.enum_names);
}

}  // namespace debug_detail

template <Message M>
void AppendDebugText(std::string& out, const M& message) {
  out.append(M::kName).append(" {");
  bool first = true;
  std::apply(
      [&](const auto&... entry) { (debug_detail::AppendEntry(out, entry, message, first), ...); },
      M::Fields());
  out += first ? "}" : " }";
}

template <Message M>
std::string DebugText(const M& message) {
  std::string out;
  AppendDebugText(out, message);
  return out;
}

}  // namespace veln::rpc::proto
