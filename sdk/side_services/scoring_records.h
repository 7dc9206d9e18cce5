// The message bodies of the scoring service ("/scoring.Scoring/Score" and "/scoring.Scoring/Health"),
// BCS records. What `winner` means and how the score lists line up with the models is the scoring
// service's business; the client passes them through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/record/declare.h"

namespace veln::sdk::scoring {

// One model to score: where its encrypted weights are, their checksum text and size, and the
// decryption key text when the caller has one.
struct ManifestInput {
  std::string url;
  std::string checksum;
  std::uint64_t size = 0;
  std::optional<std::string> decryption_key;

  static constexpr std::string_view kName = "ManifestInput";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("url", &ManifestInput::url), Field("checksum", &ManifestInput::checksum),
                      Field("size", &ManifestInput::size),
                      Field("decryption_key", &ManifestInput::decryption_key)};
  }
  bool operator==(const ManifestInput&) const = default;
};

struct ScoreRequest {
  std::string data_url;
  std::string data_checksum;
  std::uint64_t data_size = 0;
  std::vector<ManifestInput> model_manifests;
  std::vector<float> target_embedding;
  std::uint64_t seed = 0;

  static constexpr std::string_view kName = "ScoreRequest";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("data_url", &ScoreRequest::data_url),
                      Field("data_checksum", &ScoreRequest::data_checksum),
                      Field("data_size", &ScoreRequest::data_size),
                      Field("model_manifests", &ScoreRequest::model_manifests),
                      Field("target_embedding", &ScoreRequest::target_embedding),
                      Field("seed", &ScoreRequest::seed)};
  }
  bool operator==(const ScoreRequest&) const = default;
};

struct ScoreResponse {
  std::uint64_t winner = 0;
  std::vector<float> loss_score;
  std::vector<float> embedding;
  std::vector<float> distance;

  static constexpr std::string_view kName = "ScoreResponse";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("winner", &ScoreResponse::winner), Field("loss_score", &ScoreResponse::loss_score),
                      Field("embedding", &ScoreResponse::embedding), Field("distance", &ScoreResponse::distance)};
  }
  bool operator==(const ScoreResponse&) const = default;
};

// No fields: its body is zero bytes.
struct HealthRequest {
  static constexpr std::string_view kName = "HealthRequest";
  static constexpr auto kFields() { return std::tuple<>{}; }
  bool operator==(const HealthRequest&) const = default;
};

struct HealthResponse {
  bool healthy = false;

  static constexpr std::string_view kName = "HealthResponse";
  static constexpr auto kFields() { return std::tuple{types::record::Field("healthy", &HealthResponse::healthy)}; }
  bool operator==(const HealthResponse&) const = default;
};

}  // namespace veln::sdk::scoring
