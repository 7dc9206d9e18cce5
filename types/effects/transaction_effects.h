// TransactionEffects: what executing one transaction did, as the full node reports it: the status,
// the fees, the transactions it depended on, every object it wrote, created or deleted and every
// shared object it only used. The client never computes effects; it builds them from the node's
// messages and hands them to Python. Lists keep the node's order, and no relation between the
// fields (fees, versions, the gas object) is checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "types/digests/digest.h"
#include "types/effects/execution_status.h"
#include "types/effects/transaction_fee.h"
#include "types/object/object.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"

namespace veln::types {

// The state of a changed object before the transaction: absent, or its version and digest then
// with its owner then.
using ChangeInputNotExist = record::UnitKind<"NotExist">;
using ChangeInputExist = record::PairKind<"Exist", std::pair<std::uint64_t, ObjectDigest>, Owner>;
struct ChangeInputState : record::Enum<"ChangeInputState", ChangeInputNotExist, ChangeInputExist> {
  using Enum::Enum;
};

// The state of a changed object after the transaction: absent, or its digest and owner.
using ChangeOutputNotExist = record::UnitKind<"NotExist">;
using ChangeObjectWrite = record::PairKind<"ObjectWrite", ObjectDigest, Owner>;
struct ChangeOutputState
    : record::Enum<"ChangeOutputState", ChangeOutputNotExist, ChangeObjectWrite> {
  using Enum::Enum;
};

// Whether the transaction created or deleted the object, or neither.
using IdOperationNone = record::UnitKind<"None">;
using IdOperationCreated = record::UnitKind<"Created">;
using IdOperationDeleted = record::UnitKind<"Deleted">;
struct ChangeIdOperation
    : record::Enum<"ChangeIdOperation", IdOperationNone, IdOperationCreated, IdOperationDeleted> {
  using Enum::Enum;
};

struct ObjectChange {
  static constexpr std::string_view kName = "ObjectChange";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("input_state", &ObjectChange::input_state),
                      Field("output_state", &ObjectChange::output_state),
                      Field("id_operation", &ObjectChange::id_operation)};
  }
  ChangeInputState input_state;
  ChangeOutputState output_state;
  ChangeIdOperation id_operation;
  friend bool operator==(const ObjectChange&, const ObjectChange&) = default;
};

// How a shared object was used without being changed: read at a version with a digest, or named
// at a version after it was deleted, or skipped because the transaction was cancelled.
struct UnchangedSharedObjectKind
    : record::Enum<"UnchangedSharedObjectKind",
                   record::PairKind<"ReadOnlyRoot", std::uint64_t, ObjectDigest>,
                   record::NewtypeKind<"MutateDeleted", std::uint64_t>,
                   record::NewtypeKind<"ReadDeleted", std::uint64_t>,
                   record::NewtypeKind<"Cancelled", std::uint64_t>> {
  using Enum::Enum;
};

struct TransactionEffectsV1 {
  static constexpr std::string_view kName = "TransactionEffectsV1";
  static constexpr auto kFields() {
    using record::Field;
    using V1 = TransactionEffectsV1;
    return std::tuple{Field("status", &V1::status),
                      Field("executed_epoch", &V1::executed_epoch),
                      Field("transaction_fee", &V1::transaction_fee),
                      Field("transaction_digest", &V1::transaction_digest),
                      Field("gas_object_index", &V1::gas_object_index),
                      Field("dependencies", &V1::dependencies),
                      Field("version", &V1::version),
                      Field("changed_objects", &V1::changed_objects),
                      Field("unchanged_shared_objects", &V1::unchanged_shared_objects)};
  }

  ExecutionStatus status;
  std::uint64_t executed_epoch = 0;
  TransactionFee transaction_fee;
  TransactionDigest transaction_digest;
  // The node's index of the gas object; absent when the node gives none.
  std::optional<std::uint32_t> gas_object_index;
  std::vector<TransactionDigest> dependencies;
  // The transaction's Lamport version.
  std::uint64_t version = 0;
  std::vector<std::pair<ObjectID, ObjectChange>> changed_objects;
  std::vector<std::pair<ObjectID, UnchangedSharedObjectKind>> unchanged_shared_objects;

  friend bool operator==(const TransactionEffectsV1&, const TransactionEffectsV1&) = default;
};

struct TransactionEffects
    : record::Enum<"TransactionEffects", record::NewtypeKind<"V1", TransactionEffectsV1>> {
  using Enum::Enum;
};

}  // namespace veln::types
