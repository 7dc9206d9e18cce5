/*
 * Maps a value-type owner to the domain owner by visiting its variant, with one overload for each
 * kind. The source is only read, so the caller's owner stays intact.
 */
#include "rpc/utils/into_domain/effects.h"

#include <variant>

#include "rpc/utils/into_domain/ids.h"

namespace veln::rpc::utils {
namespace {

// An owner kind added to the variant without an overload here makes std::visit fail to compile,
// unless it converts to an existing parameter type.
struct ToDomainOwner {
  veln::types::Owner operator()(const types::address::Address& address) const {
    return veln::types::AddressOwner{from<veln::types::VelnAddress>(address)};
  }
  veln::types::Owner operator()(const types::object::SharedOwner& shared) const {
    return veln::types::SharedOwner{veln::types::Version{shared.initial_shared_version}};
  }
  veln::types::Owner operator()(const types::object::ImmutableOwner&) const {
    return veln::types::ImmutableOwner{};
  }
};

}  // namespace

veln::types::Owner from(const types::object::Owner& owner) {
  return std::visit(ToDomainOwner{}, owner.value);
}

}  // namespace veln::rpc::utils
