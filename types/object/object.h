// Ledger objects as the library holds them: the object's type, version and raw contents (which
// begin with its 32-byte ID), its owner and the transaction that last wrote it; the object
// reference that transactions name; the coin balance read from a coin's contents.
//
// Every ObjectData holds at least the 32 ID bytes: new_with_id builds them that way and the BCS
// reader refuses shorter contents ("object contents shorter than the 32-byte object ID"), so id()
// never has to make one up. An Object is a shared handle to one immutable ObjectInner; copying it
// copies the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/result.h"
#include "types/base/address.h"
#include "types/bcs/error.h"
#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/debug/writer.h"
#include "types/digests/digest.h"
#include "types/form/value_sink.h"
#include "types/form/write.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"

namespace veln::types {

// The object version: a named u64, Version(n) in debug text, an int in the Python form.
struct Version {
  static constexpr std::string_view kName = "Version";
  static constexpr auto kShape = record::Shape::kTuple;
  static constexpr auto kFields() { return std::tuple{record::Field("0", &Version::value)}; }
  std::uint64_t value = 0;
  friend auto operator<=>(const Version&, const Version&) = default;
};

using SystemStateType = record::UnitKind<"SystemState">;
using CoinType = record::UnitKind<"Coin">;
using StakedVelnType = record::UnitKind<"StakedVeln">;
using TargetType = record::UnitKind<"Target">;

struct ObjectType
    : record::Enum<"ObjectType", SystemStateType, CoinType, StakedVelnType, TargetType> {
  using Enum::Enum;
  // "SystemState", "Coin", "StakedVeln" or "Target": the display and debug text.
  std::string_view name() const;
};

class ObjectData {
 public:
  static constexpr std::string_view kName = "ObjectData";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("object_type", &ObjectData::object_type_),
                      Field("version", &ObjectData::version_),
                      Field<form::PythonBytes>("contents", &ObjectData::contents_)};
  }

  // The object of type SystemState, version 0 and the all-zero ID; a reader's starting value.
  ObjectData() : contents_(ObjectID::kLength, 0) {}
  // The contents are the 32 ID bytes followed by `rest`.
  static ObjectData new_with_id(const ObjectID& id, ObjectType object_type, Version version,
                                std::span<const std::uint8_t> rest);

  const ObjectType& object_type() const { return object_type_; }
  Version version() const { return version_; }
  ObjectID id() const;
  // The contents after the 32-byte ID.
  std::span<const std::uint8_t> contents() const;
  // The whole contents, ID included.
  const std::vector<std::uint8_t>& all_contents() const { return contents_; }

  Status<bcs::Error> BcsValidate() const;

  friend bool operator==(const ObjectData&, const ObjectData&) = default;

 private:
  ObjectType object_type_;
  Version version_;
  std::vector<std::uint8_t> contents_;
};

struct SharedOwner {
  static constexpr std::string_view kName = "Shared";
  static constexpr auto kFields() {
    return std::tuple{record::Field("initial_shared_version", &SharedOwner::initial_shared_version)};
  }
  Version initial_shared_version;
  friend bool operator==(const SharedOwner&, const SharedOwner&) = default;
};

using AddressOwner = record::NewtypeKind<"AddressOwner", VelnAddress>;
using ImmutableOwner = record::UnitKind<"Immutable">;

struct Owner : record::Enum<"Owner", AddressOwner, SharedOwner, ImmutableOwner> {
  using Enum::Enum;
};

// The reference to one version of an object: (ID, version, digest), 73 bytes in BCS, a tuple of
// three in the Python form and in debug text.
using ObjectRef = std::tuple<ObjectID, Version, ObjectDigest>;

// The object record; serialised under the name "Object".
struct ObjectInner {
  static constexpr std::string_view kName = "Object";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("data", &ObjectInner::data), Field("owner", &ObjectInner::owner),
                      Field("previous_transaction", &ObjectInner::previous_transaction)};
  }

  ObjectData data;
  Owner owner;
  TransactionDigest previous_transaction;

  ObjectID id() const { return data.id(); }
  // Blake2b-256 over "Object::" and the record's BCS bytes, streamed into the hash.
  ObjectDigest digest() const;
  ObjectRef compute_object_reference() const;

  friend bool operator==(const ObjectInner&, const ObjectInner&) = default;
};

class Object {
 public:
  Object() : inner_(std::make_shared<const ObjectInner>()) {}
  explicit Object(ObjectInner inner) : inner_(std::make_shared<const ObjectInner>(std::move(inner))) {}
  static Object create(ObjectData data, Owner owner, TransactionDigest previous_transaction) {
    return Object(ObjectInner{std::move(data), std::move(owner), previous_transaction});
  }

  const ObjectInner& operator*() const { return *inner_; }
  const ObjectInner* operator->() const { return inner_.get(); }
  // How many handles share the record (copies share it).
  long use_count() const { return inner_.use_count(); }

  // The balance of a coin: present exactly when the type is Coin and the contents are the ID and
  // one little-endian u64.
  std::optional<std::uint64_t> as_coin() const;

  void BcsWrite(bcs::Writer& writer) const;
  static bcs::ReadResult<Object> BcsRead(bcs::Reader& reader);
  void WriteForm(form::ValueSink& sink) const;
  void WriteDebug(debug::Writer& out) const;

  friend bool operator==(const Object& a, const Object& b) { return *a.inner_ == *b.inner_; }

 private:
  std::shared_ptr<const ObjectInner> inner_;
};

}  // namespace veln::types
