#include "rpc/utils/conversions/execution_failure.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "rpc/utils/conversions/ids.h"

namespace veln::rpc::utils {
namespace {

namespace kind = types::execution_status::kind;
namespace domain = veln::types::execution_failure;
using veln::types::ExecutionFailureStatus;

// This compares only the number of kinds. A kind renamed on one side keeps the counts equal and is
// caught by the visit instead, which finds no overload for it.
static_assert(types::execution_status::ExecutionError::kKindCount ==
                  ExecutionFailureStatus::kKindCount,
              "every value-type kind has exactly one domain kind");

template <class Kind, class Variant>
struct IsAlternative;
template <class Kind, class... Alternatives>
struct IsAlternative<Kind, std::variant<Alternatives...>>
    : std::disjunction<std::is_same<Kind, Alternatives>...> {};

// Kinds declared identically on both sides are the same type and move over as they are; the rest
// have an overload each. std::visit fails to compile if a kind is left without one.
struct ToDomainKind {
  // For an rvalue, Kind is deduced as the plain type. An lvalue would make it a reference, which
  // is no alternative of the variant, so the constraint would reject it.
  template <class Kind>
    requires IsAlternative<Kind, ExecutionFailureStatus::Variant>::value
  ExecutionFailureStatus operator()(Kind&& same) const {
    return ExecutionFailureStatus(std::move(same));
  }

  ExecutionFailureStatus operator()(kind::InvalidOwnership&& k) const {
    // The kind carries one address while the domain record has three fields, so the same 32 bytes
    // supply the object ID and both addresses.
    const veln::types::VelnAddress owner = ToVelnAddress(k.value);
    return domain::InvalidOwnership{ToObjectId(k.value), owner, owner};
  }
  ExecutionFailureStatus operator()(kind::ObjectNotFound&& k) const {
    return domain::ObjectNotFound{ToObjectId(k.value)};
  }
  ExecutionFailureStatus operator()(kind::InvalidObjectType&& k) const {
    // The kind carries only the object's ID, so both type fields are set to the coin type whatever
    // the object is.
    const veln::types::ObjectType coin(veln::types::CoinType{});
    return domain::InvalidObjectType{ToObjectId(k.value), coin, coin};
  }
  ExecutionFailureStatus operator()(kind::ModelNotInTarget&& k) const {
    // The first value is the model and the second the target. Both convert to ObjectID, so the
    // compiler would not notice a swap.
    return domain::ModelNotInTarget{ToObjectId(k.first), ToObjectId(k.second)};
  }
  ExecutionFailureStatus operator()(kind::DistanceExceedsThreshold&& k) const {
    // The domain keeps score and threshold as tensors, so each float becomes a scalar one.
    return domain::DistanceExceedsThreshold{veln::types::VelnTensor::scalar(k.first),
                                            veln::types::VelnTensor::scalar(k.second)};
  }
  ExecutionFailureStatus operator()(kind::Other&& k) const {
    // The free text becomes the content of a generic authority error, wrapped twice to fit the
    // domain's alternative.
    return domain::VelnError{veln::types::VelnError(
        veln::types::chain_error::GenericAuthorityError{std::move(k.value)})};
  }
};

}  // namespace

ExecutionFailureStatus ToExecutionFailureStatus(types::execution_status::ExecutionError error) {
  return std::visit(ToDomainKind{}, std::move(error.value));
}

veln::types::ExecutionStatus ToExecutionStatus(types::execution_status::ExecutionStatus status) {
  // The pointer refers into the by-value parameter, so moving the error out does not touch the
  // caller's status.
  if (auto* failure = status.get_if<types::execution_status::Failure>()) {
    return veln::types::ExecutionFailure{ToExecutionFailureStatus(std::move(failure->value))};
  }
  return veln::types::ExecutionSuccess{};
}

}  // namespace veln::rpc::utils
