// The value types of a ledger object as the node sends it: its type, its owner and the object
// itself with every required field present and its ID and previous transaction parsed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/types/address.h"
#include "rpc/types/digest.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types::object {

enum class ObjectType { kSystemState, kCoin, kStakedVeln, kTarget };

// A text that names no object type; its display text is "Unknown object type: {text}".
struct UnknownObjectType {
  std::string text;
  std::string message() const { return "Unknown object type: " + text; }
  friend bool operator==(const UnknownObjectType&, const UnknownObjectType&) = default;
};

// "SystemState", "Coin", "StakedVeln" or "Target", compared exactly.
Result<ObjectType, UnknownObjectType> ObjectTypeFromText(std::string_view text);
// The variant name; also the object-type filter text of owned-object listings.
std::string_view ObjectTypeText(ObjectType type);

struct SharedOwner {
  std::uint64_t initial_shared_version = 0;
  friend bool operator==(const SharedOwner&, const SharedOwner&) = default;
};
struct ImmutableOwner {
  friend bool operator==(const ImmutableOwner&, const ImmutableOwner&) = default;
};

struct Owner {
  std::variant<address::Address, SharedOwner, ImmutableOwner> value;

  // kind 1 reads the address, 2 the initial shared version (0 when absent), 3 nothing; any other
  // kind, or none, is the invalid field "kind".
  static Result<Owner, utils::TryFromProtoError> try_from(const proto::veln::Owner& message);

  friend bool operator==(const Owner&, const Owner&) = default;
};

struct Object {
  address::Address object_id;
  std::uint64_t version = 0;
  ObjectType object_type = ObjectType::kSystemState;
  Owner owner;
  digest::Digest previous_transaction;
  // The contents after the 32-byte ID, as the message carries them.
  std::vector<std::uint8_t> contents;

  // Every field but the message's digest is required; the digest is not read.
  static Result<Object, utils::TryFromProtoError> try_from(const proto::veln::Object& message);

  friend bool operator==(const Object&, const Object&) = default;
};

}  // namespace veln::rpc::types::object
