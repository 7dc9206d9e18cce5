// SystemState: the chain's global record for one epoch, read from the full node and handed to
// Python: the validator set, the protocol parameters, the emission pool, the model registry, the
// target market and the validators' report records. The client reads single values from it and
// never changes it. Amounts are in shannons.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "types/base/address.h"
#include "types/record/declare.h"
#include "types/system_state/model.h"
#include "types/system_state/parameters.h"
#include "types/system_state/validator.h"
#include "types/tensor/tensor.h"

namespace veln::types {

struct EmissionPool {
  static constexpr std::string_view kName = "EmissionPool";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("balance", &EmissionPool::balance),
                      Field("emission_per_epoch", &EmissionPool::emission_per_epoch)};
  }
  std::uint64_t balance = 0;
  std::uint64_t emission_per_epoch = 0;
  friend bool operator==(const EmissionPool&, const EmissionPool&) = default;
};

// The state of the target market. The default value has the scalar threshold 0.0 and every
// counter 0.
struct TargetState {
  static constexpr std::string_view kName = "TargetState";
  static constexpr auto kFields() {
    using record::Field;
    using S = TargetState;
    return std::tuple{Field("distance_threshold", &S::distance_threshold),
                      Field("targets_generated_this_epoch", &S::targets_generated_this_epoch),
                      Field("hits_this_epoch", &S::hits_this_epoch),
                      Field("hits_ema", &S::hits_ema),
                      Field("reward_per_target", &S::reward_per_target)};
  }
  VelnTensor distance_threshold = VelnTensor::scalar(0.0f);
  std::uint64_t targets_generated_this_epoch = 0;
  std::uint64_t hits_this_epoch = 0;
  std::uint64_t hits_ema = 0;
  std::uint64_t reward_per_target = 0;
  friend bool operator==(const TargetState&, const TargetState&) = default;
};

struct SystemStateV1 {
  static constexpr std::string_view kName = "SystemStateV1";
  static constexpr auto kFields() {
    using record::Field;
    using S = SystemStateV1;
    return std::tuple{
        Field("epoch", &S::epoch),
        Field("protocol_version", &S::protocol_version),
        Field("validators", &S::validators),
        Field("parameters", &S::parameters),
        Field("epoch_start_timestamp_ms", &S::epoch_start_timestamp_ms),
        Field("validator_report_records", &S::validator_report_records),
        Field("model_registry", &S::model_registry),
        Field("emission_pool", &S::emission_pool),
        Field("target_state", &S::target_state),
        Field("safe_mode", &S::safe_mode),
        Field("safe_mode_accumulated_fees", &S::safe_mode_accumulated_fees),
        Field("safe_mode_accumulated_emissions", &S::safe_mode_accumulated_emissions)};
  }

  std::uint64_t epoch = 0;
  std::uint64_t protocol_version = 0;
  ValidatorSet validators;
  SystemParameters parameters;
  // Milliseconds since the Unix epoch.
  std::uint64_t epoch_start_timestamp_ms = 0;
  // For each reported validator, the validators that reported it.
  std::map<VelnAddress, std::set<VelnAddress>> validator_report_records;
  ModelRegistry model_registry;
  EmissionPool emission_pool;
  TargetState target_state;
  bool safe_mode = false;
  std::uint64_t safe_mode_accumulated_fees = 0;
  std::uint64_t safe_mode_accumulated_emissions = 0;

  friend bool operator==(const SystemStateV1&, const SystemStateV1&) = default;
};

// The Python surface hands over the inner SystemStateV1, so callers see its keys at the top.
struct SystemState : record::Enum<"SystemState", record::NewtypeKind<"V1", SystemStateV1>> {
  using Enum::Enum;
};

}  // namespace veln::types
