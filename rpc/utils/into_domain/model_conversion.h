// Conversions of the node's model-registry messages into the domain records of the system state:
// the registry with its maps of models, each model with its manifest, commitments and what it has
// revealed, and a model's pending update. Errors are texts (system_state_values.h); a
// manifest's own error becomes its display text.
#pragma once

#include "rpc/proto/veln/system_state.h"
#include "rpc/utils/into_domain/system_state_values.h"
#include "types/system_state/model.h"

namespace veln::rpc::utils {

// Active and pending models (keys "Invalid ModelId/ObjectID"), the pool-to-model mappings (keys
// "Invalid ObjectID", values "Invalid ModelId"), inactive models, the model report records, and
// "Missing total_model_stake" last.
StateResult<types::ModelRegistry> try_from(const proto::veln::ModelRegistry& message);

// Owner, manifest, the three commitments ("{field} must be 32 bytes" for another length), the
// optional decryption key, the staking pool, the optional pending update, the embedding (an empty
// list is none; otherwise a tensor of shape [count]) and the four required amounts.
StateResult<types::ModelV1> try_from(const proto::veln::Model& message);

// Manifest, the three commitments, then "Missing commit_epoch".
StateResult<types::PendingModelUpdate> try_from(const proto::veln::PendingModelUpdate& message);

}  // namespace veln::rpc::utils
