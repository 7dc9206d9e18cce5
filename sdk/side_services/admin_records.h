// The message bodies of the admin service ("/admin.Admin/AdvanceEpoch"), BCS records.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "types/record/declare.h"

namespace veln::sdk::admin {

// No fields: its body is zero bytes.
struct AdvanceEpochRequest {
  static constexpr std::string_view kName = "AdvanceEpochRequest";
  static constexpr auto kFields() { return std::tuple<>{}; }
  bool operator==(const AdvanceEpochRequest&) const = default;
};

struct AdvanceEpochResponse {
  std::uint64_t epoch = 0;  // the epoch the network is in after the advance

  static constexpr std::string_view kName = "AdvanceEpochResponse";
  static constexpr auto kFields() {
    return std::tuple{types::record::Field("epoch", &AdvanceEpochResponse::epoch)};
  }
  bool operator==(const AdvanceEpochResponse&) const = default;
};

}  // namespace veln::sdk::admin
