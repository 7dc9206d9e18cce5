// Conversion of the node's SystemState message (the chain's global state for one epoch, inside the
// Epoch message) into the domain SystemState, and of the parts it holds directly: the protocol
// parameters, the emission pool and the target state. Every conversion checks its fields in a fixed
// order and returns the text of the first failure (system_state_values.h), for example
// "Missing epoch_start_timestamp_ms"; no partial record is returned.
//
//   StateResult<veln::types::SystemState> state = try_from(epoch.system_state.value());
#pragma once

#include "rpc/proto/veln/system_state.h"
#include "rpc/utils/into_domain/system_state_values.h"
#include "types/system_state/system_state.h"

namespace veln::rpc::utils {

// Always version V1. Required, in this order: epoch, protocol_version, epoch_start_timestamp_ms,
// parameters, validators, emission_pool; then the validator report records. An absent model
// registry is the empty registry and an absent target state the default one, but a present one
// that fails fails the whole state. An absent safe mode is false, absent safe-mode amounts 0. The
// message's submission report records have no place in the domain state and are not read.
StateResult<veln::types::SystemState> try_from(const proto::veln::SystemState& message);

// The 28 parameters, all required, in declaration order; the three distance thresholds become
// scalar tensors. The message's challenger bond is not read.
StateResult<veln::types::SystemParameters> try_from(const proto::veln::SystemParameters& message);

// "Missing balance", then "Missing emission_per_epoch".
StateResult<veln::types::EmissionPool> try_from(const proto::veln::EmissionPool& message);

// The distance threshold (a scalar tensor) and the four counters, all required.
StateResult<veln::types::TargetState> try_from(const proto::veln::TargetState& message);

}  // namespace veln::rpc::utils
