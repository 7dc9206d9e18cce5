// The message bodies of the faucet service ("/faucet.Faucet/RequestGas"), BCS records. The client
// never reads the texts the faucet sends back; they reach Python as received.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/record/declare.h"

namespace veln::sdk::faucet {

struct GasRequest {
  std::string recipient;  // the address text exactly as the caller gave it

  static constexpr std::string_view kName = "GasRequest";
  static constexpr auto kFields() { return std::tuple{types::record::Field("recipient", &GasRequest::recipient)}; }
  bool operator==(const GasRequest&) const = default;
};

struct GasCoinInfo {
  std::uint64_t amount = 0;
  std::string id;
  std::string transfer_tx_digest;

  static constexpr std::string_view kName = "GasCoinInfo";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("amount", &GasCoinInfo::amount), Field("id", &GasCoinInfo::id),
                      Field("transfer_tx_digest", &GasCoinInfo::transfer_tx_digest)};
  }
  bool operator==(const GasCoinInfo&) const = default;
};

struct GasResponse {
  std::string status;
  std::vector<GasCoinInfo> coins_sent;

  static constexpr std::string_view kName = "GasResponse";
  static constexpr auto kFields() {
    using types::record::Field;
    return std::tuple{Field("status", &GasResponse::status), Field("coins_sent", &GasResponse::coins_sent)};
  }
  bool operator==(const GasResponse&) const = default;
};

}  // namespace veln::sdk::faucet
