// What the model-market methods compute on the caller's thread before anything is sent: manifests
// with normalised URLs, Blake2b-256 commitments (sdk/crypto_utils/commitment.h), decryption keys
// and tensors. Each step runs in the methods' fixed order and the first failure is the error, with
// the text the caller sees as a ValueError. The network supplies the rest (architecture version,
// default stake, bond coin) when the operation runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "python/converters/argument_error.h"
#include "types/digests/checksum.h"
#include "types/digests/digest.h"
#include "types/metadata/manifest.h"
#include "types/object/object_id.h"
#include "types/tensor/tensor.h"

namespace veln::py {

// The on-chain part of a commit: where the encrypted weights are and the three commitments.
struct ModelCommitment {
  types::Manifest manifest;  // checksum = weights commitment, size = number of weight bytes
  types::ModelWeightsCommitment weights_commitment;
  types::EmbeddingCommitment embedding_commitment;  // of the embedding tensor's BCS bytes
  types::DecryptionKeyCommitment decryption_key_commitment;
};

// In order: the weights manifest ("Invalid URL: {}"), the embedding ("Embedding cannot be empty",
// "BCS encode embedding: {}"), the decryption key (the texts of parse_base58_32 under the label
// "decryption-key"). The key itself is only committed to; its decoded copy is wiped.
Result<ModelCommitment, ArgumentError> commit_model_values(
    std::string_view weights_url, std::span<const std::uint8_t> encrypted_weights,
    std::string_view decryption_key, std::vector<float> embedding);

// commit_model(signer, weights_url, encrypted_weights, decryption_key, embedding,
// commission_rate, stake_amount=None): the rate unscaled; a given stake in shannons by the amount
// rule, an absent one left to the network's minimum model stake.
struct CommitModelPayload {
  ModelCommitment commitment;
  std::uint64_t commission_rate = 0;
  std::optional<std::uint64_t> stake_amount;
};
Result<CommitModelPayload, ArgumentError> convert_commit_model(
    std::string_view weights_url, std::span<const std::uint8_t> encrypted_weights,
    std::string_view decryption_key, std::vector<float> embedding, std::uint64_t commission_rate,
    std::optional<double> stake_amount);

// commit_model_update(signer, model_id, weights_url, encrypted_weights, decryption_key,
// embedding): the model ID first, then commit_model_values.
struct CommitModelUpdatePayload {
  types::ObjectID model_id;
  ModelCommitment commitment;
};
Result<CommitModelUpdatePayload, ArgumentError> convert_commit_model_update(
    std::string_view model_id, std::string_view weights_url,
    std::span<const std::uint8_t> encrypted_weights, std::string_view decryption_key,
    std::vector<float> embedding);

// reveal_model and reveal_model_update(signer, model_id, decryption_key, embedding): the model ID,
// the key (label "decryption-key"), then the embedding.
struct RevealPayload {
  types::ObjectID model_id;
  types::DecryptionKey decryption_key;  // wiped when dropped
  types::VelnTensor embedding;
};
Result<RevealPayload, ArgumentError> convert_reveal(std::string_view model_id,
                                                    std::string_view decryption_key,
                                                    std::vector<float> embedding);

// submit_data(signer, target_id, data, data_url, model_id, embedding, distance_score,
// loss_score): the two IDs, the data URL, the data checksum (label "data-checksum"), the
// embedding (not empty), then the loss scores (any number, none included).
struct SubmitDataPayload {
  types::ObjectID target_id;
  types::ObjectID model_id;
  types::SubmissionManifest data_manifest;  // checksum = commitment of the data, size = its length
  types::VelnTensor embedding;
  types::VelnTensor loss_score;
  float distance_score = 0;  // becomes a tensor of shape [1] when the kind is built
};
Result<SubmitDataPayload, ArgumentError> convert_submit_data(
    std::string_view target_id, std::span<const std::uint8_t> data, std::string_view data_url,
    std::string_view model_id, std::vector<float> embedding, float distance_score,
    std::vector<float> loss_score);

}  // namespace veln::py
