/*
 * Computes the payloads of the model and data submissions from plain arguments. The two commit
 * conversions share commit_model_values, which reduces weights, embedding and key to digests,
 * while convert_reveal carries the decoded key and the tensor themselves. Conversions that take
 * object IDs parse them before anything is hashed, so a malformed ID costs no work on a large
 * blob. VELN_TRY leaves a function at its first failure, so the order of the statements decides
 * which error the caller sees.
 */
#include "python/converters/model_submission.h"

#include <string>
#include <utility>

#include "common/encoding/base58.h"
#include "common/secure_bytes.h"
#include "python/amount.h"
#include "python/converters/base58_32.h"
#include "python/converters/chain_ids.h"
#include "python/converters/embedding.h"
#include "python/converters/manifest.h"
#include "sdk/crypto_utils/commitment.h"
#include "types/bcs/encode.h"

namespace veln::py {
namespace {

using sdk::crypto_utils::Commitment;

// `bytes` must hold 32 bytes; both callers pass the result of a successful parse_base58_32.
types::Bytes32 BytesOf(const SecureBytes& bytes) {
  return types::ToBytes32(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

// The checksum of a blob travels as its Base58 text and is read back under `label`, as a checksum
// given by a caller would be.
Result<types::Checksum, ArgumentError> ChecksumOf(std::span<const std::uint8_t> blob,
                                                  std::string_view label) {
  VELN_TRY(const SecureBytes bytes, parse_base58_32(Base58Encode(Commitment(blob)), label));
  return types::Checksum(BytesOf(bytes));
}

// The commitment covers the BCS encoding of the tensor rather than the raw floats, so changing how
// the tensor is built or encoded changes the commitment for the same embedding.
Result<types::EmbeddingCommitment, ArgumentError> EmbeddingCommitmentOf(
    std::vector<float> embedding) {
  VELN_TRY(const types::VelnTensor tensor, parse_embedding_vec(std::move(embedding)));
  auto encoded = types::bcs::Encode(tensor);
  if (!encoded.ok())
    return Err(ArgumentError{"BCS encode embedding: " + encoded.error().message()});
  return types::EmbeddingCommitment(Commitment(encoded.value()));
}

Result<types::DecryptionKey, ArgumentError> DecryptionKeyOf(std::string_view text) {
  VELN_TRY(const SecureBytes key, parse_base58_32(text, "decryption-key"));
  return types::DecryptionKey(BytesOf(key));
}

}  // namespace

Result<ModelCommitment, ArgumentError> commit_model_values(
    std::string_view weights_url, std::span<const std::uint8_t> encrypted_weights,
    std::string_view decryption_key, std::vector<float> embedding) {
  // One digest serves twice, as Base58 text for the manifest's checksum and directly as the
  // weights commitment, which keeps the two equal.
  const sdk::crypto_utils::Digest32 weights_digest = Commitment(encrypted_weights);
  VELN_TRY(types::Manifest manifest,
           build_manifest(weights_url, Base58Encode(weights_digest), encrypted_weights.size()));
  VELN_TRY(types::EmbeddingCommitment embedding_commitment,
           EmbeddingCommitmentOf(std::move(embedding)));
  // The hash is taken over the decoded key, not over its Base58 text. DecryptionKeyOf decodes with
  // the same function, so a reveal given the same text yields the very bytes committed to here.
  VELN_TRY(const SecureBytes key, parse_base58_32(decryption_key, "decryption-key"));
  return ModelCommitment{std::move(manifest), types::ModelWeightsCommitment(weights_digest),
                         embedding_commitment, types::DecryptionKeyCommitment(Commitment(key))};
}

Result<CommitModelPayload, ArgumentError> convert_commit_model(
    std::string_view weights_url, std::span<const std::uint8_t> encrypted_weights,
    std::string_view decryption_key, std::vector<float> embedding, std::uint64_t commission_rate,
    std::optional<double> stake_amount) {
  VELN_TRY(ModelCommitment commitment, commit_model_values(weights_url, encrypted_weights,
                                                           decryption_key, std::move(embedding)));
  // Only an omitted amount leaves this empty; 0.0 counts as given and is converted like any other
  // amount.
  std::optional<std::uint64_t> stake;
  if (stake_amount) stake = VelnToShannons(*stake_amount);
  return CommitModelPayload{std::move(commitment), commission_rate, stake};
}

Result<CommitModelUpdatePayload, ArgumentError> convert_commit_model_update(
    std::string_view model_id, std::string_view weights_url,
    std::span<const std::uint8_t> encrypted_weights, std::string_view decryption_key,
    std::vector<float> embedding) {
  VELN_TRY(const types::ObjectID id, parse_object_id(model_id));
  VELN_TRY(ModelCommitment commitment, commit_model_values(weights_url, encrypted_weights,
                                                           decryption_key, std::move(embedding)));
  return CommitModelUpdatePayload{id, std::move(commitment)};
}

Result<RevealPayload, ArgumentError> convert_reveal(std::string_view model_id,
                                                    std::string_view decryption_key,
                                                    std::vector<float> embedding) {
  VELN_TRY(const types::ObjectID id, parse_object_id(model_id));
  VELN_TRY(types::DecryptionKey key, DecryptionKeyOf(decryption_key));
  VELN_TRY(types::VelnTensor tensor, parse_embedding_vec(std::move(embedding)));
  return RevealPayload{id, key, std::move(tensor)};
}

Result<SubmitDataPayload, ArgumentError> convert_submit_data(
    std::string_view target_id, std::span<const std::uint8_t> data, std::string_view data_url,
    std::string_view model_id, std::vector<float> embedding, float distance_score,
    std::vector<float> loss_score) {
  VELN_TRY(const types::ObjectID target, parse_object_id(target_id));
  VELN_TRY(const types::ObjectID model, parse_object_id(model_id));
  VELN_TRY(types::ManifestUrl url, parse_manifest_url(data_url));
  VELN_TRY(const types::Checksum checksum, ChecksumOf(data, "data-checksum"));
  VELN_TRY(types::VelnTensor embedding_tensor, parse_embedding_vec(std::move(embedding)));
  // The count is taken in its own statement because the next one moves the list away, and the
  // evaluation order of arguments within one call is not fixed. Three scores give the shape {3},
  // no scores give {0}.
  const std::uint64_t loss_count = loss_score.size();
  // One dimension as long as the list always matches, an empty list included.
  types::VelnTensor loss = types::VelnTensor::create(std::move(loss_score), {loss_count}).value();
  // The size comes from the same span that ChecksumOf hashed, so checksum and size describe the
  // same bytes.
  return SubmitDataPayload{
      target,
      model,
      types::SubmissionManifest{types::Manifest::create(std::move(url), checksum, data.size())},
      std::move(embedding_tensor),
      std::move(loss),
      distance_score};
}

}  // namespace veln::py
