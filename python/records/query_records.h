// The records that the query methods build themselves and hand to Python (rather than chain
// records of types/): targets and pages of them, epochs with their end, and model manifests.
// Each is declared once here; its Python form (types/form/write.h) is a dict keyed by the field
// names in this order, which the result conversion turns into a namespace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/record/declare.h"

namespace veln::py {

// A target of the market as the node lists it. Identifiers carry "0x" (records/target_record.h).
struct TargetObj {
  static constexpr std::string_view kName = "TargetObj";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("id", &TargetObj::id),
                      Field("status", &TargetObj::status),
                      Field("embedding", &TargetObj::embedding),
                      Field("model_ids", &TargetObj::model_ids),
                      Field("distance_threshold", &TargetObj::distance_threshold),
                      Field("reward_pool", &TargetObj::reward_pool),
                      Field("generation_epoch", &TargetObj::generation_epoch),
                      Field("bond_amount", &TargetObj::bond_amount),
                      Field("submitter", &TargetObj::submitter),
                      Field("winning_model_id", &TargetObj::winning_model_id)};
  }
  std::string id;
  std::string status;
  std::vector<float> embedding;
  std::vector<std::string> model_ids;
  float distance_threshold = 0;
  std::uint64_t reward_pool = 0;
  std::uint64_t generation_epoch = 0;
  std::uint64_t bond_amount = 0;
  std::optional<std::string> submitter;
  std::optional<std::string> winning_model_id;

  bool operator==(const TargetObj&) const = default;
};

// One page of targets; a next-page token tells that more exist.
struct TargetPageObj {
  static constexpr std::string_view kName = "TargetPageObj";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("targets", &TargetPageObj::targets),
                      Field("next_page_token", &TargetPageObj::next_page_token)};
  }
  std::vector<TargetObj> targets;
  std::optional<std::string> next_page_token;
};

// How an epoch ended: its last checkpoint and, when the node knows it, its end time.
struct EndOfEpochInfoObj {
  static constexpr std::string_view kName = "EndOfEpochInfoObj";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("last_checkpoint_id", &EndOfEpochInfoObj::last_checkpoint_id),
                      Field("epoch_end_timestamp_ms", &EndOfEpochInfoObj::epoch_end_timestamp_ms)};
  }
  std::uint64_t last_checkpoint_id = 0;
  std::optional<std::uint64_t> epoch_end_timestamp_ms;
};

// An epoch: its number, first checkpoint, start time and, once it has ended, how.
struct EpochInfoObj {
  static constexpr std::string_view kName = "EpochInfoObj";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("epoch", &EpochInfoObj::epoch),
                      Field("first_checkpoint_id", &EpochInfoObj::first_checkpoint_id),
                      Field("epoch_start_timestamp_ms", &EpochInfoObj::epoch_start_timestamp_ms),
                      Field("end_of_epoch_info", &EpochInfoObj::end_of_epoch_info)};
  }
  std::uint64_t epoch = 0;
  std::uint64_t first_checkpoint_id = 0;
  std::uint64_t epoch_start_timestamp_ms = 0;
  std::optional<EndOfEpochInfoObj> end_of_epoch_info;
};

// Where a model's weights are and how to check and decrypt them; the key only once revealed.
// Its attributes are what `score` reads from a model entry.
struct ModelManifestObj {
  static constexpr std::string_view kName = "ModelManifestObj";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("url", &ModelManifestObj::url),
                      Field("checksum", &ModelManifestObj::checksum),
                      Field("size", &ModelManifestObj::size),
                      Field("decryption_key", &ModelManifestObj::decryption_key)};
  }
  std::string url;
  std::string checksum;  // Base58 of 32 bytes
  std::uint64_t size = 0;
  std::optional<std::string> decryption_key;  // Base58 of 32 bytes
};

}  // namespace veln::py
