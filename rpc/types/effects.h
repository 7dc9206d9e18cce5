// The value types of a transaction's effects as the node reports them: each changed object with
// its state before and after, each shared object only used, and the effects as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/types/address.h"
#include "rpc/types/digest.h"
#include "rpc/types/execution_status.h"
#include "rpc/types/fee.h"
#include "rpc/types/object.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types::effects {

// The object before the transaction.
struct InputNotExist {
  friend bool operator==(const InputNotExist&, const InputNotExist&) = default;
};
struct InputExist {
  std::uint64_t version = 0;
  digest::Digest digest;
  object::Owner owner;
  friend bool operator==(const InputExist&, const InputExist&) = default;
};
using InputState = std::variant<InputNotExist, InputExist>;

// The object after the transaction. A written object carries no version of its own: it takes the
// transaction's Lamport version.
struct OutputNotExist {
  friend bool operator==(const OutputNotExist&, const OutputNotExist&) = default;
};
struct ObjectWrite {
  digest::Digest digest;
  object::Owner owner;
  friend bool operator==(const ObjectWrite&, const ObjectWrite&) = default;
};
using OutputState = std::variant<OutputNotExist, ObjectWrite>;

enum class IdOperation { kNone, kCreated, kDeleted };

struct ChangedObject {
  address::Address object_id;
  InputState input_state;
  OutputState output_state;
  IdOperation id_operation = IdOperation::kNone;

  // The message's output version and object type are not read.
  static Result<ChangedObject, utils::TryFromProtoError> try_from(
      const proto::veln::ChangedObject& message);

  friend bool operator==(const ChangedObject&, const ChangedObject&) = default;
};

// How a shared object was used without being changed.
struct ReadOnlyRoot {
  std::uint64_t version = 0;
  digest::Digest digest;
  friend bool operator==(const ReadOnlyRoot&, const ReadOnlyRoot&) = default;
};
struct MutateDeleted {
  std::uint64_t version = 0;
  friend bool operator==(const MutateDeleted&, const MutateDeleted&) = default;
};
struct ReadDeleted {
  std::uint64_t version = 0;
  friend bool operator==(const ReadDeleted&, const ReadDeleted&) = default;
};
struct Cancelled {
  std::uint64_t version = 0;
  friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
using UnchangedSharedObjectKind = std::variant<ReadOnlyRoot, MutateDeleted, ReadDeleted, Cancelled>;

struct UnchangedSharedObject {
  address::Address object_id;
  UnchangedSharedObjectKind kind;

  // The message's object type is not read.
  static Result<UnchangedSharedObject, utils::TryFromProtoError> try_from(
      const proto::veln::UnchangedSharedObject& message);

  friend bool operator==(const UnchangedSharedObject&, const UnchangedSharedObject&) = default;
};

struct TransactionEffects {
  execution_status::ExecutionStatus status;
  std::uint64_t epoch = 0;
  fee::TransactionFee fee;
  digest::Digest transaction_digest;
  std::optional<std::uint32_t> gas_object_index;
  std::vector<digest::Digest> dependencies;
  std::uint64_t lamport_version = 0;
  std::vector<ChangedObject> changed_objects;
  std::vector<UnchangedSharedObject> unchanged_shared_objects;

  // Errors of the nested conversions are returned unchanged, so they name the inner field (a
  // changed object without an ID fails as missing "object_id").
  static Result<TransactionEffects, utils::TryFromProtoError> try_from(
      const proto::veln::TransactionEffects& message);

  friend bool operator==(const TransactionEffects&, const TransactionEffects&) = default;
};

}  // namespace veln::rpc::types::effects
