// The payload records of the user kinds of a transaction that carry a record of their own
// (validator management, model commits and reveals, data submissions, reward claims). Validator
// keys, proofs and network addresses are held as the byte strings they were given; encoding
// neither parses nor checks them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/digests/checksum.h"
#include "types/digests/digest.h"
#include "types/metadata/manifest.h"
#include "types/object/object.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"
#include "types/tensor/tensor.h"

namespace veln::types {

using ByteString = std::vector<std::uint8_t>;

// All eight fields share one type, so swapping two of them in an initializer compiles and shows up
// only as different bytes. Each is encoded as its length and then its content: 01 02 03 becomes 03
// 01 02 03, and an empty string the single byte 00.
struct AddValidatorArgs {
  static constexpr std::string_view kName = "AddValidatorArgs";
  // A function rather than a constant, because its body may name members declared further down,
  // which a static member's initializer could not. The order of the tuple is the BCS field order,
  // so moving an entry changes the bytes that get signed and hashed.
  static constexpr auto kFields() {
    using record::Field;
    using R = AddValidatorArgs;
    return std::tuple{Field("pubkey_bytes", &R::pubkey_bytes),
                      Field("network_pubkey_bytes", &R::network_pubkey_bytes),
                      Field("worker_pubkey_bytes", &R::worker_pubkey_bytes),
                      Field("proof_of_possession", &R::proof_of_possession),
                      Field("net_address", &R::net_address),
                      Field("p2p_address", &R::p2p_address),
                      Field("primary_address", &R::primary_address),
                      Field("proxy_address", &R::proxy_address)};
  }
  ByteString pubkey_bytes;
  ByteString network_pubkey_bytes;
  ByteString worker_pubkey_bytes;
  ByteString proof_of_possession;
  ByteString net_address;
  ByteString p2p_address;
  ByteString primary_address;
  ByteString proxy_address;
  friend bool operator==(const AddValidatorArgs&, const AddValidatorArgs&) = default;
};

// With a two-byte key AA BB, the RemoveValidator kind encodes as 04 02 AA BB: the tag, the length
// and the key.
struct RemoveValidatorArgs {
  static constexpr std::string_view kName = "RemoveValidatorArgs";
  static constexpr auto kFields() {
    return std::tuple{record::Field("pubkey_bytes", &RemoveValidatorArgs::pubkey_bytes)};
  }
  ByteString pubkey_bytes;
  friend bool operator==(const RemoveValidatorArgs&, const RemoveValidatorArgs&) = default;
};

// Each field is optional on its own, so an update can carry just some of them. An absent field
// takes the byte 00, and a present one puts 01 before its value; with all eight absent the record
// is eight zero bytes.
struct UpdateValidatorMetadataArgs {
  static constexpr std::string_view kName = "UpdateValidatorMetadataArgs";
  static constexpr auto kFields() {
    using record::Field;
    using R = UpdateValidatorMetadataArgs;
    // The addresses come first, unlike in AddValidatorArgs, and the worker key stands before the
    // network key, again the reverse of that record. The slots share one type, so a list copied
    // from there would compile and put values in the wrong places.
    return std::tuple{Field("next_epoch_network_address", &R::next_epoch_network_address),
                      Field("next_epoch_p2p_address", &R::next_epoch_p2p_address),
                      Field("next_epoch_primary_address", &R::next_epoch_primary_address),
                      Field("next_epoch_proxy_address", &R::next_epoch_proxy_address),
                      Field("next_epoch_protocol_pubkey", &R::next_epoch_protocol_pubkey),
                      Field("next_epoch_worker_pubkey", &R::next_epoch_worker_pubkey),
                      Field("next_epoch_network_pubkey", &R::next_epoch_network_pubkey),
                      Field("next_epoch_proof_of_possession", &R::next_epoch_proof_of_possession)};
  }
  // Present but empty is not the same as absent: it encodes as 01 00 instead of 00, and the two
  // compare unequal.
  std::optional<ByteString> next_epoch_network_address;
  std::optional<ByteString> next_epoch_p2p_address;
  std::optional<ByteString> next_epoch_primary_address;
  std::optional<ByteString> next_epoch_proxy_address;
  std::optional<ByteString> next_epoch_protocol_pubkey;
  std::optional<ByteString> next_epoch_worker_pubkey;
  std::optional<ByteString> next_epoch_network_pubkey;
  std::optional<ByteString> next_epoch_proof_of_possession;
  friend bool operator==(const UpdateValidatorMetadataArgs&,
                         const UpdateValidatorMetadataArgs&) = default;
};

// Has no model ID, but does have an architecture version, a stake and a commission rate, which
// CommitModelUpdateArgs lacks.
struct CommitModelArgs {
  static constexpr std::string_view kName = "CommitModelArgs";
  static constexpr auto kFields() {
    using record::Field;
    using R = CommitModelArgs;
    return std::tuple{Field("manifest", &R::manifest),
                      Field("weights_commitment", &R::weights_commitment),
                      Field("architecture_version", &R::architecture_version),
                      Field("embedding_commitment", &R::embedding_commitment),
                      Field("decryption_key_commitment", &R::decryption_key_commitment),
                      Field("stake_amount", &R::stake_amount),
                      Field("commission_rate", &R::commission_rate)};
  }
  Manifest manifest;
  ModelWeightsCommitment weights_commitment;
  // The initializer keeps a default-constructed record from holding an indeterminate integer. The
  // encoding takes eight little-endian bytes whatever the value.
  std::uint64_t architecture_version = 0;
  EmbeddingCommitment embedding_commitment;
  DecryptionKeyCommitment decryption_key_commitment;
  std::uint64_t stake_amount = 0;  // shannons
  std::uint64_t commission_rate = 0;
  friend bool operator==(const CommitModelArgs&, const CommitModelArgs&) = default;
};

// The fields of a model reveal; the first reveal and the reveal of an update share them.
template <record::FixedString Name>
struct RevealArgs {
  // The template argument makes the two reveals distinct types, so one cannot be passed where the
  // other is expected. Equal fields still give equal record bytes; on the wire only the enclosing
  // tag, 15 or 17, tells them apart.
  static constexpr std::string_view kName = Name.view();
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("model_id", &RevealArgs::model_id),
                      Field("decryption_key", &RevealArgs::decryption_key),
                      Field("embedding", &RevealArgs::embedding)};
  }
  ObjectID model_id;
  DecryptionKey decryption_key;
  VelnTensor embedding;
  friend bool operator==(const RevealArgs&, const RevealArgs&) = default;
};
using RevealModelArgs = RevealArgs<"RevealModelArgs">;
using RevealModelUpdateArgs = RevealArgs<"RevealModelUpdateArgs">;

// The ID goes ahead of the fields shared with CommitModelArgs, so those start at a different
// offset in the two records.
struct CommitModelUpdateArgs {
  static constexpr std::string_view kName = "CommitModelUpdateArgs";
  static constexpr auto kFields() {
    using record::Field;
    using R = CommitModelUpdateArgs;
    return std::tuple{Field("model_id", &R::model_id), Field("manifest", &R::manifest),
                      Field("weights_commitment", &R::weights_commitment),
                      Field("embedding_commitment", &R::embedding_commitment),
                      Field("decryption_key_commitment", &R::decryption_key_commitment)};
  }
  ObjectID model_id;
  Manifest manifest;
  ModelWeightsCommitment weights_commitment;
  EmbeddingCommitment embedding_commitment;
  DecryptionKeyCommitment decryption_key_commitment;
  friend bool operator==(const CommitModelUpdateArgs&, const CommitModelUpdateArgs&) = default;
};

struct SubmitDataArgs {
  static constexpr std::string_view kName = "SubmitDataArgs";
  static constexpr auto kFields() {
    using record::Field;
    using R = SubmitDataArgs;
    // target_id and model_id have the same type, as do the three tensors, so exchanging two
    // entries here compiles. The member pointer decides which value goes into a slot; the string
    // beside it is just the label.
    return std::tuple{Field("target_id", &R::target_id), Field("data_manifest", &R::data_manifest),
                      Field("model_id", &R::model_id), Field("embedding", &R::embedding),
                      Field("distance_score", &R::distance_score),
                      Field("loss_score", &R::loss_score), Field("bond_coin", &R::bond_coin)};
  }
  ObjectID target_id;
  SubmissionManifest data_manifest;
  ObjectID model_id;
  VelnTensor embedding;
  VelnTensor distance_score;  // one value, shape [1], when the library builds it
  VelnTensor loss_score;
  ObjectRef bond_coin;
  friend bool operator==(const SubmitDataArgs&, const SubmitDataArgs&) = default;
};

// The record adds no bytes of its own: after tag 24 come those of target_id alone.
struct ClaimRewardsArgs {
  static constexpr std::string_view kName = "ClaimRewardsArgs";
  static constexpr auto kFields() {
    return std::tuple{record::Field("target_id", &ClaimRewardsArgs::target_id)};
  }
  ObjectID target_id;
  friend bool operator==(const ClaimRewardsArgs&, const ClaimRewardsArgs&) = default;
};

}  // namespace veln::types
