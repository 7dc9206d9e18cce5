#include "rpc/utils/into_domain/system_state.h"

#include <string>
#include <utility>
#include <vector>


namespace veln::rpc::utils {
namespace {

StateResult<types::ObjectID> ModelKey(std::string_view text) {
  return ParseObjectId(text, "Invalid ModelId/ObjectID");
}

StateResult<types::ModelV1> ConvertModel(const proto::veln::Model& model) {
  return try_from(model);
}

StateResult<types::Manifest> ConvertManifest(const proto::veln::Manifest& message,
                                             std::string_view /*name*/) {
  auto manifest = try_from(message);
  if (!manifest.ok()) return Err(manifest.error().message());
  return std::move(manifest).value();
}

// The three commitments that a model and its pending update both carry, in this order.
struct Commitments {
  types::ModelWeightsCommitment weights;
  types::EmbeddingCommitment embedding;
  types::DecryptionKeyCommitment decryption_key;
};

template <class Message>
StateResult<Commitments> ConvertCommitments(const Message& m) {
  Commitments commitments;
  VELN_TRY(commitments.weights, ParseRequired(m.weights_commitment, "weights_commitment",
                                              ParseBytes32<types::ModelWeightsCommitment>));
  VELN_TRY(commitments.embedding, ParseRequired(m.embedding_commitment, "embedding_commitment",
                                                ParseBytes32<types::EmbeddingCommitment>));
  VELN_TRY(commitments.decryption_key,
           ParseRequired(m.decryption_key_commitment, "decryption_key_commitment",
                         ParseBytes32<types::DecryptionKeyCommitment>));
  return commitments;
}

// An empty list means the model has not revealed its embedding yet.
std::optional<types::VelnTensor> ConvertEmbedding(const std::vector<float>& values) {
  if (values.empty()) return std::nullopt;
  // n values always fit the shape [n].
  return types::VelnTensor::create(values, {values.size()}).value();
}

}  // namespace

StateResult<types::ModelRegistry> try_from(const proto::veln::ModelRegistry& m) {
  types::ModelRegistry registry;
  VELN_TRY(registry.active_models, ConvertMap(m.active_models, ModelKey, ConvertModel));
  VELN_TRY(registry.pending_models, ConvertMap(m.pending_models, ModelKey, ConvertModel));
  VELN_TRY(registry.staking_pool_mappings,
           ConvertMap(
               m.staking_pool_mappings,
               [](const std::string& pool) { return ParseObjectId(pool, "Invalid ObjectID"); },
               [](const std::string& model) { return ParseObjectId(model, "Invalid ModelId"); }));
  VELN_TRY(registry.inactive_models, ConvertMap(m.inactive_models, ModelKey, ConvertModel));
  VELN_TRY(registry.model_report_records,
           ConvertMap(m.model_report_records, ModelKey, ConvertReporters));
  VELN_TRY(registry.total_model_stake, Required(m.total_model_stake, "total_model_stake"));
  return registry;
}

StateResult<types::ModelV1> try_from(const proto::veln::Model& m) {
  types::ModelV1 model;
  VELN_TRY(model.owner,
           ParseRequired(m.owner, "owner", [](std::string_view text, std::string_view) {
             return ParseVelnAddress(text);
           }));
  VELN_TRY(model.manifest, ParseRequired(m.manifest, "manifest", ConvertManifest));
  VELN_TRY(Commitments commitments, ConvertCommitments(m));
  model.weights_commitment = commitments.weights;
  model.embedding_commitment = commitments.embedding;
  model.decryption_key_commitment = commitments.decryption_key;
  VELN_TRY(model.decryption_key,
           ParseOptional(m.decryption_key, "decryption_key", ParseBytes32<types::DecryptionKey>));
  VELN_TRY(model.staking_pool, ParseRequired(m.staking_pool, "staking_pool",
                                             [](const proto::veln::StakingPool& pool,
                                                std::string_view) { return try_from(pool); }));
  VELN_TRY(model.pending_update, ParseOptional(m.pending_update, "pending_update",
                                               [](const proto::veln::PendingModelUpdate& update,
                                                  std::string_view) { return try_from(update); }));
  model.embedding = ConvertEmbedding(m.embedding);
  VELN_TRY(model.architecture_version, Required(m.architecture_version, "architecture_version"));
  VELN_TRY(model.commit_epoch, Required(m.commit_epoch, "commit_epoch"));
  VELN_TRY(model.commission_rate, Required(m.commission_rate, "commission_rate"));
  VELN_TRY(model.next_epoch_commission_rate,
           Required(m.next_epoch_commission_rate, "next_epoch_commission_rate"));
  return model;
}

StateResult<types::PendingModelUpdate> try_from(const proto::veln::PendingModelUpdate& m) {
  types::PendingModelUpdate update;
  VELN_TRY(update.manifest, ParseRequired(m.manifest, "manifest", ConvertManifest));
  VELN_TRY(Commitments commitments, ConvertCommitments(m));
  update.weights_commitment = commitments.weights;
  update.embedding_commitment = commitments.embedding;
  update.decryption_key_commitment = commitments.decryption_key;
  VELN_TRY(update.commit_epoch, Required(m.commit_epoch, "commit_epoch"));
  return update;
}

}  // namespace veln::rpc::utils
