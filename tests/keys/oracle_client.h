// Test helper: runs oracle.py (the independent Python computations) over a batch of requests and
// hex helpers for the tests. The oracle's path comes from the environment variable
// VELN_KEYS_ORACLE, which the test build sets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace veln::keys::testing {

using OracleRow = std::vector<std::string>;  // hex fields

struct OracleFailure {
  bool unavailable;  // no interpreter or a missing Python package: the test is skipped
  std::string message;
};

// Each request is a command followed by hex arguments; gives one row of hex results per request.
Result<std::vector<OracleRow>, OracleFailure> RunOracle(const std::vector<OracleRow>& requests);

std::string Hex(std::span<const std::uint8_t> bytes);
std::string HexOfText(std::string_view text);
std::vector<std::uint8_t> FromHex(std::string_view hex);

}  // namespace veln::keys::testing

// Runs the oracle into `rows`; skips the test when the oracle cannot run here, fails on other
// errors.
#define VELN_RUN_ORACLE(rows, requests)                                                   \
  auto rows##_result = ::veln::keys::testing::RunOracle(requests);                        \
  if (!rows##_result.ok()) {                                                              \
    if (rows##_result.error().unavailable) GTEST_SKIP() << rows##_result.error().message; \
    FAIL() << rows##_result.error().message;                                              \
  }                                                                                       \
  const std::vector<::veln::keys::testing::OracleRow> rows = std::move(rows##_result).value()
