#include "rpc/utils/into_domain/effects.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "rpc/utils/into_domain/ids.h"

namespace veln::rpc::utils {
namespace {

namespace kind = types::execution_status::kind;
namespace domain = veln::types::execution_failure;
using veln::types::ExecutionFailureStatus;
using veln::types::ObjectID;
using veln::types::VelnAddress;

static_assert(types::execution_status::ExecutionError::kKindCount ==
                  ExecutionFailureStatus::kKindCount,
              "every value-type kind has exactly one domain kind");

template <class Kind, class Variant>
struct IsAlternative;
// True when Kind is exactly one of the variant's alternatives: int is found in std::variant<int,
// bool>, while int& is not.
template <class Kind, class... Alternatives>
struct IsAlternative<Kind, std::variant<Alternatives...>>
    : std::disjunction<std::is_same<Kind, Alternatives>...> {};

// Kinds declared identically on both sides are the same type and move over as they are; the rest
// have an overload each. std::visit fails to compile if a kind is left without one.
struct ToDomainKind {
  // For an lvalue, Kind would deduce to a reference type and fail the constraint. This overload
  // therefore binds rvalues only, which is why a plain std::move is enough.
  template <class Kind>
    requires IsAlternative<Kind, ExecutionFailureStatus::Variant>::value
  ExecutionFailureStatus operator()(Kind&& same) const {
    return ExecutionFailureStatus(std::move(same));
  }

  // The value kind supplies a single address, so the same 32 bytes fill the object ID and both
  // owner fields.
  ExecutionFailureStatus operator()(kind::InvalidOwnership&& k) const {
    const VelnAddress owner = from<VelnAddress>(k.value);
    return domain::InvalidOwnership{from<ObjectID>(k.value), owner, owner};
  }
  ExecutionFailureStatus operator()(kind::ObjectNotFound&& k) const {
    return domain::ObjectNotFound{from<ObjectID>(k.value)};
  }
  // Both type fields are set to the coin type whatever the input, so the object ID is the only
  // detail taken from the value kind.
  ExecutionFailureStatus operator()(kind::InvalidObjectType&& k) const {
    const veln::types::ObjectType coin(veln::types::CoinType{});
    return domain::InvalidObjectType{from<ObjectID>(k.value), coin, coin};
  }
  // Both members become ObjectIDs, so the compiler would not notice a swap; first must stay first.
  ExecutionFailureStatus operator()(kind::ModelNotInTarget&& k) const {
    return domain::ModelNotInTarget{from<ObjectID>(k.first), from<ObjectID>(k.second)};
  }
  ExecutionFailureStatus operator()(kind::DistanceExceedsThreshold&& k) const {
    return domain::DistanceExceedsThreshold{veln::types::VelnTensor::scalar(k.first),
                                            veln::types::VelnTensor::scalar(k.second)};
  }
  // The text survives as the payload of a GenericAuthorityError, wrapped in the domain's VelnError
  // kind.
  ExecutionFailureStatus operator()(kind::Other&& k) const {
    return domain::VelnError{veln::types::VelnError(
        veln::types::chain_error::GenericAuthorityError{std::move(k.value)})};
  }
};

}  // namespace

ExecutionFailureStatus from(types::execution_status::ExecutionError error) {
  // The overloads take rvalue references, so the variant has to be visited as an rvalue; without
  // the move no overload would match.
  return std::visit(ToDomainKind{}, std::move(error.value));
}

veln::types::ExecutionStatus from(types::execution_status::ExecutionStatus status) {
  // A status that holds no Failure is reported as success, with nothing else examined.
  if (auto* failure = status.get_if<types::execution_status::Failure>()) {
    return veln::types::ExecutionFailure{from(std::move(failure->value))};
  }
  return veln::types::ExecutionSuccess{};
}

}  // namespace veln::rpc::utils
