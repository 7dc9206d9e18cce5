// Test oracle glue: copies our messages into libprotobuf messages and back through libprotobuf's
// reflection, driven by our own field tables, and checks that a table agrees with the descriptor
// that protoc built from a .proto (numbers, names, oneofs, presence and types of every field).
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"

namespace veln::rpc::proto::testing {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// libprotobuf's bytes with map entries in key order, as our encoder writes them.
inline std::string DeterministicBytes(const gp::Message& message) {
  std::string out;
  {
    // The inner scope matters: both streams hand over their buffered bytes when they are
    // destroyed, so out is complete only after the closing brace.
    gp::io::StringOutputStream stream(&out);
    gp::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&coded);
  }
  return out;
}

// Declared ahead because PutValue and TakeValue call these for nested messages, while their
// definitions further down lead back to PutValue and TakeValue.
template <Message M>
void ToLib(const M& message, gp::Message& out);
template <Message M>
M FromLib(const gp::Message& in);

// One value into a singular field (Set) or onto a repeated one (Add).
template <class T>
void PutValue(gp::Message& msg, const FD* f, const T& v) {
  // The C++ type of the value picks the reflection call, and libprotobuf aborts when that call
  // does not fit the type of the field. The table and the descriptor therefore have to agree,
  // which ExpectSameSchema checks.
  const gp::Reflection* r = msg.GetReflection();
  const bool rep = f->is_repeated();
  if constexpr (std::is_same_v<T, std::uint64_t>) {
    rep ? r->AddUInt64(&msg, f, v) : r->SetUInt64(&msg, f, v);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    rep ? r->AddUInt32(&msg, f, v) : r->SetUInt32(&msg, f, v);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    rep ? r->AddInt64(&msg, f, v) : r->SetInt64(&msg, f, v);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    // The tables use int32_t for enums as well, but reflection has separate calls for them. The
    // EnumValue forms take the plain number, so a number without a named constant can be copied
    // too.
    if (f->cpp_type() == FD::CPPTYPE_ENUM) {
      rep ? r->AddEnumValue(&msg, f, v) : r->SetEnumValue(&msg, f, v);
    } else {
      rep ? r->AddInt32(&msg, f, v) : r->SetInt32(&msg, f, v);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    rep ? r->AddBool(&msg, f, v) : r->SetBool(&msg, f, v);
  } else if constexpr (std::is_same_v<T, float>) {
    rep ? r->AddFloat(&msg, f, v) : r->SetFloat(&msg, f, v);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>) {
    // Reflection passes both string and bytes fields as std::string, so both C++ types go through
    // one branch.
    std::string text(v.begin(), v.end());
    rep ? r->AddString(&msg, f, std::move(text)) : r->SetString(&msg, f, std::move(text));
  } else {
    // MutableMessage creates the nested message and so marks it present, even if ToLib then writes
    // nothing into it. An optional that holds an empty message stays different from an absent one.
    ToLib(v, rep ? *r->AddMessage(&msg, f) : *r->MutableMessage(&msg, f));
  }
}

// One value of a singular field (index < 0) or of a repeated one.
template <class T>
T TakeValue(const gp::Message& msg, const FD* f, int index) {
  const gp::Reflection* r = msg.GetReflection();
  // Callers pass -1 for a singular field and a position from 0 to FieldSize - 1 for a repeated
  // one.
  const bool one = index < 0;
  if constexpr (std::is_same_v<T, std::uint64_t>) {
    return one ? r->GetUInt64(msg, f) : r->GetRepeatedUInt64(msg, f, index);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return one ? r->GetUInt32(msg, f) : r->GetRepeatedUInt32(msg, f, index);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return one ? r->GetInt64(msg, f) : r->GetRepeatedInt64(msg, f, index);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    if (f->cpp_type() == FD::CPPTYPE_ENUM) {
      return one ? r->GetEnumValue(msg, f) : r->GetRepeatedEnumValue(msg, f, index);
    }
    return one ? r->GetInt32(msg, f) : r->GetRepeatedInt32(msg, f, index);
  } else if constexpr (std::is_same_v<T, bool>) {
    return one ? r->GetBool(msg, f) : r->GetRepeatedBool(msg, f, index);
  } else if constexpr (std::is_same_v<T, float>) {
    return one ? r->GetFloat(msg, f) : r->GetRepeatedFloat(msg, f, index);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>) {
    const std::string text = one ? r->GetString(msg, f) : r->GetRepeatedString(msg, f, index);
    return T(text.begin(), text.end());
  } else {
    // For an absent message GetMessage returns the default instance, which would read as an empty
    // value. Callers that care about presence ask HasField first.
    return FromLib<T>(one ? r->GetMessage(msg, f) : r->GetRepeatedMessage(msg, f, index));
  }
}

// Chooses how a member is copied by its C++ shape: plain value, optional, bytes, vector or map.
// Put writes to libprotobuf and Take reads back. Take expects a fresh member, since the optional
// version leaves it alone when the field is absent and the vector version appends.
template <class T>
struct MemberBridge {  // proto3 scalar without presence
  static void Put(gp::Message& msg, const FD* f, const T& v) { PutValue(msg, f, v); }
  static void Take(const gp::Message& msg, const FD* f, T& v) { v = TakeValue<T>(msg, f, -1); }
};

template <class T>
struct MemberBridge<std::optional<T>> {
  static void Put(gp::Message& msg, const FD* f, const std::optional<T>& v) {
    // A set optional is written even when it holds zero, so an optional number 0 in field 1 is
    // encoded as 08 00. An empty optional leaves the field unset.
    if (v) PutValue(msg, f, *v);
  }
  static void Take(const gp::Message& msg, const FD* f, std::optional<T>& v) {
    if (msg.GetReflection()->HasField(msg, f)) v = TakeValue<T>(msg, f, -1);
  }
};

// A full specialization is chosen before the partial one for vectors, so bytes are copied as one
// value and not element by element.
template <>
struct MemberBridge<Bytes> {
  static void Put(gp::Message& msg, const FD* f, const Bytes& v) { PutValue(msg, f, v); }
  static void Take(const gp::Message& msg, const FD* f, Bytes& v) {
    v = TakeValue<Bytes>(msg, f, -1);
  }
};

template <class T>
struct MemberBridge<std::vector<T>> {
  static void Put(gp::Message& msg, const FD* f, const std::vector<T>& v) {
    for (const T& item : v) PutValue(msg, f, item);
  }
  static void Take(const gp::Message& msg, const FD* f, std::vector<T>& v) {
    const int n = msg.GetReflection()->FieldSize(msg, f);
    for (int i = 0; i < n; ++i) v.push_back(TakeValue<T>(msg, f, i));
  }
};

template <class K, class V>
struct MemberBridge<std::map<K, V>> {
  static void Put(gp::Message& msg, const FD* f, const std::map<K, V>& v) {
    for (const auto& [key, value] : v) {
      // Reflection shows a map field as a repeated field of entry messages, with the key in field
      // 1 and the value in field 2. Within an entry both are singular, so PutValue sets them.
      gp::Message* entry = msg.GetReflection()->AddMessage(&msg, f);
      PutValue(*entry, f->message_type()->FindFieldByNumber(1), key);
      PutValue(*entry, f->message_type()->FindFieldByNumber(2), value);
    }
  }
  static void Take(const gp::Message& msg, const FD* f, std::map<K, V>& v) {
    const int n = msg.GetReflection()->FieldSize(msg, f);
    for (int i = 0; i < n; ++i) {
      const gp::Message& entry = msg.GetReflection()->GetRepeatedMessage(msg, f, i);
      // If a key occurs more than once the last entry wins, which is also the protobuf rule for
      // maps.
      v.insert_or_assign(TakeValue<K>(entry, f->message_type()->FindFieldByNumber(1), -1),
                         TakeValue<V>(entry, f->message_type()->FindFieldByNumber(2), -1));
    }
  }
};

// The field is looked up by number, not by name. The pointer is used without a test here, so the
// number has to exist in the descriptor.
template <auto P>
void PutEntry(const Field<P>& field, const typename Field<P>::Class& m, gp::Message& out) {
  MemberBridge<typename Field<P>::Type>::Put(
      out, out.GetDescriptor()->FindFieldByNumber(field.number), m.*P);
}

template <auto P>
void TakeEntry(const Field<P>& field, typename Field<P>::Class& m, const gp::Message& in) {
  MemberBridge<typename Field<P>::Type>::Take(
      in, in.GetDescriptor()->FindFieldByNumber(field.number), m.*P);
}

template <auto P>
void PutEntry(const Oneof<P>& oneof, const typename Oneof<P>::Class& m, gp::Message& out) {
  // Index 0 of the variant is the unset state, so alternative I + 1 belongs to members[I]. If
  // Sample::choice holds its uint64, index() is 2 and members[1] gives field 14. An unset oneof
  // matches no alternative and writes nothing.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (((m.*P).index() == I + 1
          ? (PutValue(out, out.GetDescriptor()->FindFieldByNumber(oneof.members[I].number),
                      std::get<I + 1>(m.*P)),
             0)
          : 0),
     ...);
  }(std::make_index_sequence<Oneof<P>::kCount>{});
}

template <auto P>
void TakeEntry(const Oneof<P>& oneof, typename Oneof<P>::Class& m, const gp::Message& in) {
  using Variant = typename Oneof<P>::Type;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    // The index arrives as an integral_constant, so its value can be used as a template argument
    // for emplace and variant_alternative_t inside the lambda.
    auto take = [&](auto index) {
      const FD* f = in.GetDescriptor()->FindFieldByNumber(oneof.members[index - 1].number);
      // libprotobuf keeps at most one member of a oneof, so at most one pass stores a value. If
      // none is set the variant keeps its initial state.
      if (in.GetReflection()->HasField(in, f)) {
        (m.*P).template emplace<index>(
            TakeValue<std::variant_alternative_t<index, Variant>>(in, f, -1));
      }
    };
    (take(std::integral_constant<std::size_t, I + 1>{}), ...);
  }(std::make_index_sequence<Oneof<P>::kCount>{});
}

template <Message M>
void ToLib(const M& message, gp::Message& out) {
  std::apply([&](const auto&... entry) { (PutEntry(entry, message, out), ...); }, M::Fields());
}

template <Message M>
M FromLib(const gp::Message& in) {
  // Value initialisation matters: fields absent from the input leave their members untouched, and
  // lists are appended to.
  M message{};
  std::apply([&](const auto&... entry) { (TakeEntry(entry, message, in), ...); }, M::Fields());
  return message;
}

// ---- Schema agreement between a table and a descriptor ----

template <class T>
struct ValueType {
  // Compares the declared .proto type, not the C++ type of the field. A fixed64 field is also a
  // uint64 in C++, yet it fails here because its wire format differs from that of a uint64.
  static bool Matches(const FD* f) {
    if constexpr (std::is_same_v<T, std::uint64_t>) return f->type() == FD::TYPE_UINT64;
    if constexpr (std::is_same_v<T, std::uint32_t>) return f->type() == FD::TYPE_UINT32;
    if constexpr (std::is_same_v<T, std::int64_t>) return f->type() == FD::TYPE_INT64;
    if constexpr (std::is_same_v<T, std::int32_t>) {
      // Enums are kept as plain int32_t in the tables, so either declaration is accepted.
      return f->type() == FD::TYPE_INT32 || f->type() == FD::TYPE_ENUM;
    }
    if constexpr (std::is_same_v<T, bool>) return f->type() == FD::TYPE_BOOL;
    if constexpr (std::is_same_v<T, float>) return f->type() == FD::TYPE_FLOAT;
    if constexpr (std::is_same_v<T, std::string>) return f->type() == FD::TYPE_STRING;
    if constexpr (std::is_same_v<T, Bytes>) return f->type() == FD::TYPE_BYTES;
    if constexpr (Message<T>) {
      // Just the short name is compared at this point. The fields of the nested message are
      // checked when ExpectNestedSchema descends into it.
      return f->type() == FD::TYPE_MESSAGE && f->message_type()->name() == T::kName;
    }
    return false;
  }
};

// Presence and cardinality of the member shape, then the element type.
template <class T>
struct ShapeMatches {
  static bool Check(const FD* f) {
    // A plain member cannot tell absent from zero, so it may stand only for a field without
    // presence. A message field always has presence and would fail here.
    return !f->is_repeated() && !f->has_presence() && ValueType<T>::Matches(f);
  }
};
template <class T>
struct ShapeMatches<std::optional<T>> {
  static bool Check(const FD* f) {
    // Accepts a scalar marked optional in proto3 as well as a message field, since both report
    // presence.
    return !f->is_repeated() && f->has_presence() && ValueType<T>::Matches(f);
  }
};
template <>
struct ShapeMatches<Bytes> {
  static bool Check(const FD* f) {
    return !f->is_repeated() && !f->has_presence() && f->type() == FD::TYPE_BYTES;
  }
};
template <class T>
struct ShapeMatches<std::vector<T>> {
  static bool Check(const FD* f) {
    // A map also counts as repeated in the descriptor, so it has to be ruled out here or a vector
    // of entry messages could pass for one.
    return f->is_repeated() && !f->is_map() && ValueType<T>::Matches(f);
  }
};
template <class K, class V>
struct ShapeMatches<std::map<K, V>> {
  static bool Check(const FD* f) {
    // is_map is tested first because only a map entry is sure to have the fields 1 and 2 that are
    // looked up next.
    return f->is_map() && ValueType<K>::Matches(f->message_type()->FindFieldByNumber(1)) &&
           ValueType<V>::Matches(f->message_type()->FindFieldByNumber(2));
  }
};

// Declared ahead because the checks are recursive: schema, entry, nested schema and back.
template <class M>
void ExpectSameSchema(const gp::Descriptor* d, std::set<const gp::Descriptor*>& seen);

template <class T>
void ExpectNestedSchema(const FD* f, std::set<const gp::Descriptor*>& seen) {
  if constexpr (Message<T>) ExpectSameSchema<T>(f->message_type(), seen);
}
// Strips one wrapper from a member type to reach the type that may be a message. For a map that is
// the value, because protobuf does not allow messages as keys.
template <class T>
struct NestedOf {
  using Type = T;
};
template <class T>
struct NestedOf<std::optional<T>> {
  using Type = T;
};
template <class T>
struct NestedOf<std::vector<T>> {
  using Type = T;
};
template <class K, class V>
struct NestedOf<std::map<K, V>> {
  using Type = V;
};

template <auto P>
int CheckEntry(const Field<P>& field, const gp::Descriptor* d,
               std::set<const gp::Descriptor*>& seen) {
  const FD* f = d->FindFieldByNumber(field.number);
  EXPECT_NE(f, nullptr) << d->full_name() << " has no field " << field.number;
  // EXPECT_NE does not stop the function, so this return keeps the lines below from using a null
  // pointer. The entry still counts as 1, as it is a declared one.
  if (f == nullptr) return 1;
  EXPECT_EQ(f->name(), field.name) << d->full_name() << " field " << field.number;
  // libprotobuf models a proto3 optional as a hidden oneof with one member. real_containing_oneof
  // ignores those, whereas containing_oneof would report each optional scalar as a mistake.
  EXPECT_EQ(f->real_containing_oneof(), nullptr) << f->full_name() << " is in a oneof";
  EXPECT_TRUE(ShapeMatches<typename Field<P>::Type>::Check(f))
      << f->full_name() << ": type or presence";
  using Nested = typename NestedOf<typename Field<P>::Type>::Type;
  if constexpr (Message<Nested>) {
    // For a map the descent continues at the value field, because the tables have no type of their
    // own for the entry message.
    ExpectNestedSchema<Nested>(f->is_map() ? f->message_type()->FindFieldByNumber(2) : f, seen);
  }
  return 1;
}

template <auto P>
int CheckEntry(const Oneof<P>& oneof, const gp::Descriptor* d,
               std::set<const gp::Descriptor*>& seen) {
  using Variant = typename Oneof<P>::Type;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    // Runs once per alternative after the unset state, with the same shift by one as in PutEntry
    // and TakeEntry.
    auto check = [&](auto index) {
      using A = std::variant_alternative_t<index, Variant>;
      const OneofMember& member = oneof.members[index - 1];
      const FD* f = d->FindFieldByNumber(member.number);
      EXPECT_NE(f, nullptr) << d->full_name() << " has no field " << member.number;
      // This leaves only the lambda, so the other members of the oneof are still checked.
      if (f == nullptr) return;
      EXPECT_EQ(f->name(), member.name) << d->full_name() << " field " << member.number;
      EXPECT_TRUE(f->real_containing_oneof() != nullptr &&
                  f->real_containing_oneof()->name() == oneof.name)
          << f->full_name() << " is not in oneof " << oneof.name;
      // Presence is not tested, since a member of a oneof always has it.
      EXPECT_TRUE(!f->is_repeated() && ValueType<A>::Matches(f)) << f->full_name() << ": type";
      if constexpr (Message<A>) ExpectNestedSchema<A>(f, seen);
    };
    (check(std::integral_constant<std::size_t, I + 1>{}), ...);
  }(std::make_index_sequence<Oneof<P>::kCount>{});
  // The descriptor counts each member of a oneof as a field, so this entry has to count the same
  // way. Sample has 14 plain entries and one oneof of two members, which makes 16 fields.
  return static_cast<int>(Oneof<P>::kCount);
}

template <class M>
void ExpectSameSchema(const gp::Descriptor* d, std::set<const gp::Descriptor*>& seen) {
  // Inserting before the descent ends the recursion for types that contain themselves: Node
  // reaches its own descriptor through children and returns here. A type used in several places is
  // compared once.
  if (!seen.insert(d).second) return;
  EXPECT_EQ(d->name(), M::kName);
  const int declared = std::apply(
      [&](const auto&... entry) { return (CheckEntry(entry, d, seen) + ... + 0); }, M::Fields());
  // The entry checks find table rows that are missing from the .proto. Comparing the totals finds
  // the reverse, a .proto field that no row declares.
  EXPECT_EQ(declared, d->field_count()) << d->full_name() << ": fields the table does not declare";
}

template <class M>
void ExpectSameSchema(const gp::Descriptor* d) {
  // Starting point for callers: each call begins with an empty set, so nothing checked earlier is
  // skipped.
  std::set<const gp::Descriptor*> seen;
  ExpectSameSchema<M>(d, seen);
}

}  // namespace veln::rpc::proto::testing
