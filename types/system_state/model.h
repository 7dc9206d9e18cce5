// The model registry of the system state: every model with its manifest, the commitments made
// when it was committed, what it revealed since (decryption key, embedding), its staking pool and
// any update waiting to be revealed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "types/base/address.h"
#include "types/digests/checksum.h"
#include "types/digests/digest.h"
#include "types/metadata/manifest.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"
#include "types/system_state/staking_pool.h"
#include "types/tensor/tensor.h"

namespace veln::types {

struct PendingModelUpdate {
  static constexpr std::string_view kName = "PendingModelUpdate";
  static constexpr auto kFields() {
    using record::Field;
    using U = PendingModelUpdate;
    return std::tuple{Field("manifest", &U::manifest),
                      Field("weights_commitment", &U::weights_commitment),
                      Field("embedding_commitment", &U::embedding_commitment),
                      Field("decryption_key_commitment", &U::decryption_key_commitment),
                      Field("commit_epoch", &U::commit_epoch)};
  }

  Manifest manifest;
  ModelWeightsCommitment weights_commitment;
  EmbeddingCommitment embedding_commitment;
  DecryptionKeyCommitment decryption_key_commitment;
  std::uint64_t commit_epoch = 0;

  friend bool operator==(const PendingModelUpdate&, const PendingModelUpdate&) = default;
};

struct ModelV1 {
  static constexpr std::string_view kName = "ModelV1";
  static constexpr auto kFields() {
    using record::Field;
    using M = ModelV1;
    return std::tuple{Field("owner", &M::owner),
                      Field("architecture_version", &M::architecture_version),
                      Field("manifest", &M::manifest),
                      Field("weights_commitment", &M::weights_commitment),
                      Field("embedding_commitment", &M::embedding_commitment),
                      Field("decryption_key_commitment", &M::decryption_key_commitment),
                      Field("commit_epoch", &M::commit_epoch),
                      Field("decryption_key", &M::decryption_key),
                      Field("embedding", &M::embedding),
                      Field("staking_pool", &M::staking_pool),
                      Field("commission_rate", &M::commission_rate),
                      Field("next_epoch_commission_rate", &M::next_epoch_commission_rate),
                      Field("pending_update", &M::pending_update)};
  }

  VelnAddress owner;
  std::uint64_t architecture_version = 0;
  Manifest manifest;
  ModelWeightsCommitment weights_commitment;
  EmbeddingCommitment embedding_commitment;
  DecryptionKeyCommitment decryption_key_commitment;
  std::uint64_t commit_epoch = 0;
  // Present once the model has revealed its key and embedding.
  std::optional<DecryptionKey> decryption_key;
  std::optional<VelnTensor> embedding;
  StakingPool staking_pool;
  // Basis points.
  std::uint64_t commission_rate = 0;
  std::uint64_t next_epoch_commission_rate = 0;
  std::optional<PendingModelUpdate> pending_update;

  friend bool operator==(const ModelV1&, const ModelV1&) = default;
};

// The empty registry (no models, no stake) is the default value.
struct ModelRegistry {
  static constexpr std::string_view kName = "ModelRegistry";
  static constexpr auto kFields() {
    using record::Field;
    using R = ModelRegistry;
    return std::tuple{Field("active_models", &R::active_models),
                      Field("pending_models", &R::pending_models),
                      Field("staking_pool_mappings", &R::staking_pool_mappings),
                      Field("inactive_models", &R::inactive_models),
                      Field("total_model_stake", &R::total_model_stake),
                      Field("model_report_records", &R::model_report_records)};
  }

  // Keyed by model ID.
  std::map<ObjectID, ModelV1> active_models;
  std::map<ObjectID, ModelV1> pending_models;
  // Staking-pool ID to model ID.
  std::map<ObjectID, ObjectID> staking_pool_mappings;
  std::map<ObjectID, ModelV1> inactive_models;
  std::uint64_t total_model_stake = 0;
  // For each reported model, the addresses that reported it.
  std::map<ObjectID, std::set<VelnAddress>> model_report_records;

  friend bool operator==(const ModelRegistry&, const ModelRegistry&) = default;
};

}  // namespace veln::types
