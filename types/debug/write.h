// The generic debug-text writer over record declarations (record/declare.h).
//
// A type with its own debug form provides `void WriteDebug(debug::Writer&) const`; a field adapter
// may provide `static void WriteDebug(const M&, debug::Writer&)`. Otherwise: a unit record or kind
// prints its name; a struct prints `Name { a: 1, b: 2 }`; unnamed values print `Name(1, 2)`; an
// enumeration prints its kind; Some(x) or None; lists [a, b]; tuples (a, b); maps {k: v}; texts
// quoted with escapes; integers in decimal; true or false.
#pragma once

#include <string>

#include "types/debug/writer.h"
#include "types/record/declare.h"
#include "types/record/traits.h"

namespace veln::types::debug {

template <class T>
void Write(const T& value, Writer& out);

namespace internal {

template <class Field, class M>
void WriteField(const Field& /*field*/, const M& member, Writer& out) {
  using Adapter = typename Field::adapter_type;
  if constexpr (requires { Adapter::WriteDebug(member, out); }) {
    Adapter::WriteDebug(member, out);
  } else {
    Write(member, out);
  }
}

template <record::Record K>
void WriteRecord(const K& value, Writer& out) {
  constexpr auto shape = record::ShapeOf<K>();
  out.Raw(K::kName);
  if constexpr (shape == record::Shape::kUnit || record::FieldCount<K>() == 0) {
    return;
  } else if constexpr (shape == record::Shape::kStruct) {
    out.Raw(" { ");
    bool first = true;
    record::ForEachField<K>([&](const auto& field) {
      if (!first) out.Raw(", ");
      first = false;
      out.Raw(field.name).Raw(": ");
      WriteField(field, field.Get(value), out);
    });
    out.Raw(" }");
  } else {
    out.Raw("(");
    bool first = true;
    record::ForEachField<K>([&](const auto& field) {
      if (!first) out.Raw(", ");
      first = false;
      WriteField(field, field.Get(value), out);
    });
    out.Raw(")");
  }
}

template <class Range>
void WriteSequence(const Range& range, Writer& out) {
  out.Raw("[");
  bool first = true;
  for (const auto& element : range) {
    if (!first) out.Raw(", ");
    first = false;
    Write(element, out);
  }
  out.Raw("]");
}

}  // namespace internal

template <class T>
void Write(const T& value, Writer& out) {
  if constexpr (requires { value.WriteDebug(out); }) {
    value.WriteDebug(out);
  } else if constexpr (std::is_same_v<T, bool>) {
    out.Raw(value ? "true" : "false");
  } else if constexpr (record::Unsigned<T>) {
    out.Unsigned(value);
  } else if constexpr (record::Signed<T>) {
    out.Signed(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    out.Float(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out.QuotedText(value);
  } else if constexpr (record::IsVector<T>::value || record::IsByteArray<T>::value) {
    internal::WriteSequence(value, out);
  } else if constexpr (record::IsOptional<T>::value) {
    if (value) {
      out.Raw("Some(");
      Write(*value, out);
      out.Raw(")");
    } else {
      out.Raw("None");
    }
  } else if constexpr (record::IsTuple<T>::value) {
    out.Raw("(");
    std::size_t index = 0;
    std::apply([&](const auto&... element) {
      ((out.Raw(index++ == 0 ? "" : ", "), Write(element, out)), ...);
    }, value);
    out.Raw(std::tuple_size_v<T> == 1 ? ",)" : ")");
  } else if constexpr (record::IsMap<T>::value) {
    out.Raw("{");
    bool first = true;
    for (const auto& [key, mapped] : value) {
      if (!first) out.Raw(", ");
      first = false;
      Write(key, out);
      out.Raw(": ");
      Write(mapped, out);
    }
    out.Raw("}");
  } else if constexpr (record::Enumeration<T>) {
    std::visit([&](const auto& kind) { internal::WriteRecord(kind, out); }, value.value);
  } else if constexpr (record::Record<T>) {
    internal::WriteRecord(value, out);
  } else {
    static_assert(record::kUnsupported<T>, "no debug form for this type");
  }
}

// The debug text of a value.
template <class T>
std::string ToString(const T& value) {
  std::string text;
  Writer out(text);
  Write(value, out);
  return text;
}

}  // namespace veln::types::debug
