// The generic Python-form writer over record declarations (record/declare.h).
//
// A type with its own Python form provides `void WriteForm(form::ValueSink&) const`; a field
// adapter may provide `static void WriteForm(const M&, form::ValueSink&)`. Otherwise: a struct
// record is a dict keyed by its field names in declaration order, a newtype takes its value's form,
// a record of several unnamed values is a tuple; a unit kind of an enumeration is its name, any
// other kind the one-key dict {kind name: payload}; lists and ordered sets are lists, tuples
// tuples, maps dicts in key order and absent optionals None.
#pragma once

#include <string>
#include <vector>

#include "types/form/text_sink.h"
#include "types/form/value_sink.h"
#include "types/record/declare.h"
#include "types/record/traits.h"

namespace veln::types::form {

template <class T>
void Write(const T& value, ValueSink& sink);

namespace internal {

template <class Field, class M>
void WriteField(const Field& /*field*/, const M& member, ValueSink& sink) {
  using Adapter = typename Field::adapter_type;
  if constexpr (requires { Adapter::WriteForm(member, sink); }) {
    Adapter::WriteForm(member, sink);
  } else {
    Write(member, sink);
  }
}

template <record::Record K>
void WriteFieldsAsDict(const K& value, ValueSink& sink) {
  sink.BeginDict();
  record::ForEachField<K>([&](const auto& field) {
    sink.Key(field.name);
    WriteField(field, field.Get(value), sink);
  });
  sink.EndDict();
}

template <record::Record K>
void WriteFieldsAsValues(const K& value, ValueSink& sink) {
  record::ForEachField<K>([&](const auto& field) { WriteField(field, field.Get(value), sink); });
}

// The payload of a record or kind by its shape; `unit_form` writes a shape without values.
template <record::Record K, class UnitForm>
void WriteByShape(const K& value, ValueSink& sink, UnitForm unit_form) {
  constexpr auto shape = record::ShapeOf<K>();
  if constexpr (shape == record::Shape::kUnit) {
    unit_form();
  } else if constexpr (shape == record::Shape::kStruct) {
    WriteFieldsAsDict(value, sink);
  } else if constexpr (record::FieldCount<K>() == 1) {
    WriteFieldsAsValues(value, sink);
  } else {
    sink.BeginTuple();
    WriteFieldsAsValues(value, sink);
    sink.EndTuple();
  }
}

template <record::Record K>
void WriteKind(const K& kind, ValueSink& sink) {
  if constexpr (record::ShapeOf<K>() == record::Shape::kUnit) {
    sink.Str(K::kName);
  } else {
    sink.BeginDict();
    sink.Key(K::kName);
    WriteByShape(kind, sink, [] {});
    sink.EndDict();
  }
}

}  // namespace internal

template <class T>
void Write(const T& value, ValueSink& sink) {
  if constexpr (requires { value.WriteForm(sink); }) {
    value.WriteForm(sink);
  } else if constexpr (std::is_same_v<T, bool>) {
    sink.Bool(value);
  } else if constexpr (std::is_same_v<T, unsigned __int128>) {
    sink.UInt128(value);
  } else if constexpr (std::is_same_v<T, __int128>) {
    sink.Int128(value);
  } else if constexpr (record::Unsigned<T>) {
    sink.UInt(value);
  } else if constexpr (record::Signed<T>) {
    sink.Int(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    sink.Float(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    sink.Str(value);
  } else if constexpr (record::IsVector<T>::value || record::IsSet<T>::value) {
    sink.BeginList();
    for (const auto& element : value) Write(element, sink);
    sink.EndList();
  } else if constexpr (record::IsByteArray<T>::value || record::IsTuple<T>::value) {
    sink.BeginTuple();
    std::apply([&](const auto&... element) { (Write(element, sink), ...); }, value);
    sink.EndTuple();
  } else if constexpr (record::IsOptional<T>::value) {
    if (value) {
      Write(*value, sink);
    } else {
      sink.None();
    }
  } else if constexpr (record::IsMap<T>::value) {
    sink.BeginDict();
    for (const auto& [key, mapped] : value) {
      Write(key, sink);
      Write(mapped, sink);
    }
    sink.EndDict();
  } else if constexpr (record::Enumeration<T>) {
    std::visit([&](const auto& kind) { internal::WriteKind(kind, sink); }, value.value);
  } else if constexpr (record::Record<T>) {
    internal::WriteByShape(value, sink, [&] { sink.None(); });
  } else {
    static_assert(record::kUnsupported<T>, "no Python form for this type");
  }
}

// Field adapter: a byte string that reaches Python as bytes rather than as a list of ints.
struct PythonBytes {
  static void WriteForm(const std::vector<std::uint8_t>& bytes, ValueSink& sink) {
    sink.Bytes(bytes);
  }
};

// The Python form of a value as Python-literal text (for tests and diagnostics).
template <class T>
std::string ToText(const T& value) {
  TextSink sink;
  Write(value, sink);
  return sink.text();
}

}  // namespace veln::types::form
