/*
 * Builds the domain model registry, its models and their pending updates from node messages. Data
 * flows from the registry through map conversions into each model, and from there into the
 * manifest, commitments, staking pool and pending update. Each record is filled field by field in
 * a local variable, and VELN_TRY leaves at the first failure, so the order of the statements
 * decides which error a caller sees.
 */
#include "rpc/utils/into_domain/system_state.h"

#include <string>
#include <utility>
#include <vector>


namespace veln::rpc::utils {
namespace {

// Binds the error text for model keys, giving ConvertMap a function of the key alone.
StateResult<types::ObjectID> ModelKey(std::string_view text) {
  return ParseObjectId(text, "Invalid ModelId/ObjectID");
}

StateResult<types::ModelV1> ConvertModel(const proto::veln::Model& model) {
  return try_from(model);
}

// Bridges two error types: the manifest conversion fails with a TryFromProtoError, while model
// conversions carry plain text. The field name goes unused because the manifest's error already
// names the field at fault.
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

// Works for any message with these three member names, which both Model and PendingModelUpdate
// have. If the weights have the wrong length and the embedding commitment is absent, the weights
// error is returned, since they are checked first.
template <class Message>
StateResult<Commitments> ConvertCommitments(const Message& m) {
  Commitments commitments;
  VELN_TRY(commitments.weights, ParseRequired<&Message::weights_commitment>(
                                    m, ParseBytes32<types::ModelWeightsCommitment>));
  VELN_TRY(commitments.embedding, ParseRequired<&Message::embedding_commitment>(
                                      m, ParseBytes32<types::EmbeddingCommitment>));
  VELN_TRY(commitments.decryption_key, ParseRequired<&Message::decryption_key_commitment>(
                                           m, ParseBytes32<types::DecryptionKeyCommitment>));
  return commitments;
}

// An empty list means the model has not revealed its embedding yet.
std::optional<types::VelnTensor> ConvertEmbedding(const std::vector<float>& values) {
  // This test must come first, or an empty list would go on to tensor creation with shape [0].
  // Three values, by contrast, give a tensor of shape [3].
  if (values.empty()) return std::nullopt;
  // n values always fit the shape [n].
  return types::VelnTensor::create(values, {values.size()}).value();
}

}  // namespace

// The maps are converted before the total is looked at, so a malformed key in any of them is
// reported ahead of a missing total_model_stake.
StateResult<types::ModelRegistry> try_from(const proto::veln::ModelRegistry& m) {
  using Message = proto::veln::ModelRegistry;
  types::ModelRegistry registry;
  VELN_TRY(registry.active_models, ConvertMap(m.active_models, ModelKey, ConvertModel));
  VELN_TRY(registry.pending_models, ConvertMap(m.pending_models, ModelKey, ConvertModel));
  // Keys are pool IDs and values are model IDs. Both are parsed as object IDs, and the two texts
  // let an error show which side of the entry was bad.
  VELN_TRY(registry.staking_pool_mappings,
           ConvertMap(
               m.staking_pool_mappings,
               [](const std::string& pool) { return ParseObjectId(pool, "Invalid ObjectID"); },
               [](const std::string& model) { return ParseObjectId(model, "Invalid ModelId"); }));
  VELN_TRY(registry.inactive_models, ConvertMap(m.inactive_models, ModelKey, ConvertModel));
  VELN_TRY(registry.model_report_records,
           ConvertMap(m.model_report_records, ModelKey, ConvertReporters));
  VELN_TRY(registry.total_model_stake, Required<&Message::total_model_stake>(m));
  return registry;
}

// Nested records are converted before the plain amounts, so a fault inside the manifest or the
// staking pool hides a missing commit_epoch.
StateResult<types::ModelV1> try_from(const proto::veln::Model& m) {
  using Message = proto::veln::Model;
  types::ModelV1 model;
  // The lambda drops the field name that ParseRequired passes, because ParseVelnAddress takes the
  // text alone.
  VELN_TRY(model.owner,
           ParseRequired<&Message::owner>(
               m, [](std::string_view text, std::string_view) { return ParseVelnAddress(text); }));
  VELN_TRY(model.manifest, ParseRequired<&Message::manifest>(m, ConvertManifest));
  // The group is converted as a whole before any of it is copied, so its fixed check order holds
  // for models and updates alike.
  VELN_TRY(Commitments commitments, ConvertCommitments(m));
  model.weights_commitment = commitments.weights;
  model.embedding_commitment = commitments.embedding;
  model.decryption_key_commitment = commitments.decryption_key;
  // An absent key is accepted and stays absent, but a key that is present must still parse as 32
  // bytes.
  VELN_TRY(model.decryption_key,
           ParseOptional<&Message::decryption_key>(m, ParseBytes32<types::DecryptionKey>));
  // The lambda selects the StakingPool overload of try_from and discards the field name, so a
  // failure inside the pool keeps its own text.
  VELN_TRY(model.staking_pool, ParseRequired<&Message::staking_pool>(
                                   m, [](const proto::veln::StakingPool& pool, std::string_view) {
                                     return try_from(pool);
                                   }));
  VELN_TRY(model.pending_update, ParseOptional<&Message::pending_update>(
                                     m, [](const proto::veln::PendingModelUpdate& update,
                                           std::string_view) { return try_from(update); }));
  // No VELN_TRY is needed: an empty list is a valid state here, not an error.
  model.embedding = ConvertEmbedding(m.embedding);
  VELN_TRY(model.architecture_version, Required<&Message::architecture_version>(m));
  VELN_TRY(model.commit_epoch, Required<&Message::commit_epoch>(m));
  VELN_TRY(model.commission_rate, Required<&Message::commission_rate>(m));
  VELN_TRY(model.next_epoch_commission_rate, Required<&Message::next_epoch_commission_rate>(m));
  return model;
}

// Shares the manifest and commitment helpers with the model conversion, so both accept the same
// inputs and fail with the same texts.
StateResult<types::PendingModelUpdate> try_from(const proto::veln::PendingModelUpdate& m) {
  using Message = proto::veln::PendingModelUpdate;
  types::PendingModelUpdate update;
  VELN_TRY(update.manifest, ParseRequired<&Message::manifest>(m, ConvertManifest));
  VELN_TRY(Commitments commitments, ConvertCommitments(m));
  update.weights_commitment = commitments.weights;
  update.embedding_commitment = commitments.embedding;
  update.decryption_key_commitment = commitments.decryption_key;
  VELN_TRY(update.commit_epoch, Required<&Message::commit_epoch>(m));
  return update;
}

}  // namespace veln::rpc::utils
