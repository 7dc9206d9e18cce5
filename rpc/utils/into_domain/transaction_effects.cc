/*
 * Turns the node's transaction effects into the domain's V1 effects. The function at the end
 * converts the status, copies the plain numbers and walks the three lists in order, so positions
 * and duplicates are kept. Variant members go through visitors that have one overload for each
 * alternative, so an alternative without an overload stops the build instead of being dropped at
 * run time. The finished record is moved into the V1 wrapper.
 */
#include "rpc/utils/into_domain/effects.h"

#include <utility>
#include <variant>

#include "rpc/utils/into_domain/ids.h"

namespace veln::rpc::utils {
namespace {

namespace effects = types::effects;
namespace domain = veln::types;
using domain::ObjectDigest;
using domain::record::NewtypeKind;
using domain::record::PairKind;

// Applied by std::visit, which picks the overload from the alternative held. The inner braces
// group version and digest into one member, with the owner beside it.
struct ToInputState {
  domain::ChangeInputState operator()(const effects::InputNotExist&) const {
    return domain::ChangeInputNotExist{};
  }
  domain::ChangeInputState operator()(const effects::InputExist& exist) const {
    return domain::ChangeInputExist{{exist.version, from<ObjectDigest>(exist.digest)},
                                    from(exist.owner)};
  }
};

struct ToOutputState {
  domain::ChangeOutputState operator()(const effects::OutputNotExist&) const {
    return domain::ChangeOutputNotExist{};
  }
  domain::ChangeOutputState operator()(const effects::ObjectWrite& write) const {
    return domain::ChangeObjectWrite{from<ObjectDigest>(write.digest),
                                     from(write.owner)};
  }
};

// kNone leaves the switch and reaches the final return, as would a value outside the enumerators.
// Having no default case lets a compiler that warns about unhandled enumerators point here when
// one is added.
domain::ChangeIdOperation ToIdOperation(effects::IdOperation operation) {
  switch (operation) {
    case effects::IdOperation::kCreated:
      return domain::IdOperationCreated{};
    case effects::IdOperation::kDeleted:
      return domain::IdOperationDeleted{};
    case effects::IdOperation::kNone:
      break;
  }
  return domain::IdOperationNone{};
}

// Yields the object's ID with its change as one list entry. The three parts are converted
// independently and not checked against each other. For example InputNotExist, an ObjectWrite and
// kCreated become ChangeInputNotExist, ChangeObjectWrite and IdOperationCreated.
std::pair<domain::ObjectID, domain::ObjectChange> ToObjectChange(
    const effects::ChangedObject& changed) {
  return {from<veln::types::ObjectID>(changed.object_id),
          domain::ObjectChange{std::visit(ToInputState{}, changed.input_state),
                               std::visit(ToOutputState{}, changed.output_state),
                               ToIdOperation(changed.id_operation)}};
}

// The kinds keep their positions: 0 ReadOnlyRoot, 1 MutateDeleted, 2 ReadDeleted, 3 Cancelled.
struct ToUnchangedKind {
  domain::UnchangedSharedObjectKind operator()(const effects::ReadOnlyRoot& kind) const {
    return PairKind<"ReadOnlyRoot", std::uint64_t, ObjectDigest>{
        kind.version, from<ObjectDigest>(kind.digest)};
  }
  // This kind and the two below carry only a version, so the name in the wrapper type is what
  // tells them apart.
  domain::UnchangedSharedObjectKind operator()(const effects::MutateDeleted& kind) const {
    return NewtypeKind<"MutateDeleted", std::uint64_t>{kind.version};
  }
  domain::UnchangedSharedObjectKind operator()(const effects::ReadDeleted& kind) const {
    return NewtypeKind<"ReadDeleted", std::uint64_t>{kind.version};
  }
  domain::UnchangedSharedObjectKind operator()(const effects::Cancelled& kind) const {
    return NewtypeKind<"Cancelled", std::uint64_t>{kind.version};
  }
};

// The values are matched by position, so their order must follow the domain type. The total is
// copied, not recomputed from the other three fees.
domain::TransactionFee ToTransactionFee(const types::fee::TransactionFee& fee) {
  return {fee.base_fee, fee.operation_fee, fee.value_fee, fee.total_fee};
}

}  // namespace

domain::TransactionEffects from(effects::TransactionEffects value) {
  domain::TransactionEffectsV1 v1;
  // Only the status member is moved out of the parameter, so the reads of its other members below
  // are unaffected.
  v1.status = from(std::move(value.status));
  v1.executed_epoch = value.epoch;
  v1.transaction_fee = ToTransactionFee(value.fee);
  v1.transaction_digest = from<domain::TransactionDigest>(value.transaction_digest);
  v1.gas_object_index = value.gas_object_index;
  v1.dependencies.reserve(value.dependencies.size());
  for (const auto& dependency : value.dependencies) {
    v1.dependencies.push_back(from<domain::TransactionDigest>(dependency));
  }
  v1.version = value.lamport_version;
  v1.changed_objects.reserve(value.changed_objects.size());
  for (const auto& changed : value.changed_objects) {
    v1.changed_objects.push_back(ToObjectChange(changed));
  }
  v1.unchanged_shared_objects.reserve(value.unchanged_shared_objects.size());
  for (const auto& unchanged : value.unchanged_shared_objects) {
    v1.unchanged_shared_objects.emplace_back(from<veln::types::ObjectID>(unchanged.object_id),
                                             std::visit(ToUnchangedKind{}, unchanged.kind));
  }
  return NewtypeKind<"V1", domain::TransactionEffectsV1>{std::move(v1)};
}

}  // namespace veln::rpc::utils
