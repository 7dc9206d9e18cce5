// Conversions of the node's SystemState message (the chain's global state for one epoch, inside the
// Epoch message) into the domain SystemState, and of every part it holds: the protocol parameters,
// the emission pool, the target state, the validator set with its validators and staking pools,
// the model registry with its models and their manifests. Every conversion checks its fields in a
// fixed order and returns the first failure (system_state_values.h), for example "Missing
// epoch_start_timestamp_ms"; no partial record is returned. The manifest conversions alone fail
// with a TryFromProtoError naming the field; a model record that holds a manifest turns that error
// into its display text.
//
//   StateResult<veln::types::SystemState> state = try_from(epoch.system_state.value());
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/manifest.h"
#include "rpc/proto/veln/system_state.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "rpc/utils/into_domain/system_state_values.h"
#include "types/metadata/manifest.h"
#include "types/system_state/model.h"
#include "types/system_state/staking_pool.h"
#include "types/system_state/system_state.h"
#include "types/system_state/validator.h"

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

// The validator set, each validator with its keys and network addresses, and the staking pools
// (also used by models) with their exchange rates.

// The validators and pending validators in order, the pending removals, then the three maps
// (pool ID to address, pool ID to validator, address to u64), and "Missing total_stake" last.
StateResult<veln::types::ValidatorSet> try_from(const proto::veln::ValidatorSet& message);

// The 22 fields in the order of the metadata, then the staking pool and the four amounts. A
// required field that is absent fails "Missing {field}", a key or network address that does not
// parse "Invalid {field}: {parser text}" ("Invalid VelnAddress" for the address). An absent
// announced value stays absent, except the proxy address, which becomes the empty address.
StateResult<veln::types::Validator> try_from(const proto::veln::Validator& message);

// "Missing id" / "Invalid ObjectID", the exchange rates by epoch, the six required amounts;
// activation and deactivation epochs are carried over as they are.
StateResult<veln::types::StakingPool> try_from(const proto::veln::StakingPool& message);

// "Missing veln_amount", then "Missing pool_token_amount".
StateResult<veln::types::PoolTokenExchangeRate> try_from(
    const proto::veln::PoolTokenExchangeRate& message);

// The model registry with its maps of models, each model with its manifest, commitments and what
// it has revealed, and a model's pending update.

// Active and pending models (keys "Invalid ModelId/ObjectID"), the pool-to-model mappings (keys
// "Invalid ObjectID", values "Invalid ModelId"), inactive models, the model report records, and
// "Missing total_model_stake" last.
StateResult<veln::types::ModelRegistry> try_from(const proto::veln::ModelRegistry& message);

// Owner, manifest, the three commitments ("{field} must be 32 bytes" for another length), the
// optional decryption key, the staking pool, the optional pending update, the embedding (an empty
// list is none; otherwise a tensor of shape [count]) and the four required amounts.
StateResult<veln::types::ModelV1> try_from(const proto::veln::Model& message);

// Manifest, the three commitments, then "Missing commit_epoch".
StateResult<veln::types::PendingModelUpdate> try_from(
    const proto::veln::PendingModelUpdate& message);

// A model's Manifest and Metadata messages.

// Missing "manifest version", "url" or "metadata"; an invalid "url" carries the URL parser's text
// (the text must be an absolute URL, kept in its normalised form); an invalid "metadata" carries
// the metadata's own error.
Result<veln::types::Manifest, TryFromProtoError> try_from(const proto::veln::Manifest& message);

// Missing "metadata version", "checksum" or "size"; a checksum of any length but 32 bytes is an
// invalid "checksum" with the signature library's text.
Result<veln::types::Metadata, TryFromProtoError> try_from(const proto::veln::Metadata& message);

}  // namespace veln::rpc::utils
