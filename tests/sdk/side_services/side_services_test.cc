// The side-service records in BCS and their codec: hand-computed bytes, the bytes of the local
// network's independent BCS code (run as an oracle through /usr/bin/python3), and the codec's
// handling of bodies that do not read.
#include "sdk/side_services/bcs_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sdk/side_services/admin_records.h"
#include "sdk/side_services/faucet_records.h"
#include "sdk/side_services/scoring_records.h"
#include "tests/support/hex_bytes.h"
#include "types/form/write.h"

namespace veln::sdk::side_services {
namespace {

using admin::AdvanceEpochRequest;
using admin::AdvanceEpochResponse;
using faucet::GasCoinInfo;
using faucet::GasRequest;
using faucet::GasResponse;
using rpc::proto::testing::HexBytes;
using rpc::proto::testing::ToHex;
using scoring::HealthRequest;
using scoring::HealthResponse;
using scoring::ManifestInput;
using scoring::ScoreRequest;
using scoring::ScoreResponse;

// Encodes with the record type on both sides of the codec, as Encode takes the first parameter and
// Decode yields the second. A failed encode is recorded as a test failure and gives an empty
// vector, so the caller carries on. A fieldless record also encodes to nothing, so only the
// recorded failure tells the two apart.
template <class R>
std::vector<std::uint8_t> Body(const R& record) {
  auto body = BcsCodec<R, R>::Encode(record);
  EXPECT_TRUE(body.ok());
  return body.ok() ? std::move(body).value() : std::vector<std::uint8_t>{};
}

template <class R>
std::string HexBody(const R& record) {
  return ToHex(Body(record));
}

const ManifestInput kPlainManifest{.url = "u", .checksum = "c", .size = 5};
const ManifestInput kKeyedManifest{.url = "u", .checksum = "c", .size = 5, .decryption_key = "k"};

TEST(SideServiceRecords, HandComputedBytes) {
  // A string is its length and then its bytes (01 75 is "u"), the size takes eight bytes with the
  // lowest first, and the final 00 marks the absent key.
  EXPECT_EQ(HexBody(kPlainManifest), "01 75 01 63 05 00 00 00 00 00 00 00 00");
  // The tail 01 01 6b reads: key present, length one, 'k'.
  EXPECT_EQ(HexBody(kKeyedManifest), "01 75 01 63 05 00 00 00 00 00 00 00 01 01 6b");
  EXPECT_EQ(HexBody(GasRequest{.recipient = "0x1"}), "03 30 78 31");
  // Twenty zeros: a length byte for each of two strings, eight bytes of data_size, a count for
  // each of two lists, eight bytes of seed.
  EXPECT_EQ(HexBody(ScoreRequest{}),
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");  // no models, no embedding
  // After the eight-byte winner each list is a count and four-byte floats, lowest byte first: 1.0f
  // is 0x3f800000, hence 00 00 80 3f. Negative zero keeps its sign bit, 00 00 00 80, which a
  // comparison of float values would not notice.
  EXPECT_EQ(HexBody(ScoreResponse{.winner = 2, .loss_score = {1.0f}, .embedding = {-0.0f}, .distance = {-2.0f}}),
            "02 00 00 00 00 00 00 00 01 00 00 80 3f 01 00 00 00 80 01 00 00 00 c0");
  EXPECT_EQ(HexBody(HealthRequest{}), "");
  EXPECT_EQ(HexBody(AdvanceEpochRequest{}), "");
  EXPECT_EQ(HexBody(HealthResponse{.healthy = true}), "01");
  // 0x0102 has two different bytes, so a swapped byte order would show.
  EXPECT_EQ(HexBody(AdvanceEpochResponse{.epoch = 0x0102}), "02 01 00 00 00 00 00 00");
  EXPECT_EQ(HexBody(GasResponse{.status = "ok", .coins_sent = {{.amount = 1, .id = "i", .transfer_tx_digest = ""}}}),
            "02 6f 6b 01 01 00 00 00 00 00 00 00 01 69 00");
}

// The oracle: /usr/bin/python3 with the local network's BCS module on the path.
struct OracleCase {
  std::string name;
  std::string form;  // the record's Python form, which the oracle reads back
  std::vector<std::uint8_t> bytes;
  // Hides the record type, so that cases of different records fit in one vector.
  std::function<bool(std::span<const std::uint8_t>)> decodes_back;
};

// The lambda captures the record by copy because it runs long after the temporary passed in is
// gone.
template <class R>
OracleCase Case(const R& record) {
  return {std::string(R::kName), types::form::ToText(record), Body(record),
          [record](std::span<const std::uint8_t> bytes) {
            auto decoded = BcsCodec<R, R>::Decode(bytes);
            return decoded.ok() && decoded->has_value() && **decoded == record;
          }};
}

std::vector<OracleCase> OracleCases() {
  // Covers two- and three-byte UTF-8 characters and a length above 127: 200 takes two ULEB128
  // bytes, c8 01. The empty key is present, so it encodes as 01 00 and must stay distinct from an
  // absent one, 00.
  const ManifestInput unicode{.url = "https://h\xc3\xa9/\xe2\x82\xac", .checksum = std::string(200, 'z'),
                              .size = std::numeric_limits<std::uint64_t>::max(), .decryption_key = ""};
  // The values sit at the edges: the largest 64-bit integer, 3.4e38f near the top of the float
  // range, -1e-45f as the smallest subnormal, empty lists and strings, and both booleans.
  return {
      Case(GasRequest{.recipient = "not an address \xf0\x9f\x92\xb8"}),
      Case(GasCoinInfo{.amount = 1000, .id = "0x" + std::string(64, 'a'), .transfer_tx_digest = "Dg1"}),
      Case(GasResponse{.status = "Success",
                       .coins_sent = {{.amount = 1, .id = "0x1", .transfer_tx_digest = "A"},
                                      {.amount = std::numeric_limits<std::uint64_t>::max(), .id = "", .transfer_tx_digest = "B"}}}),
      Case(GasResponse{}),
      Case(kPlainManifest),
      Case(kKeyedManifest),
      Case(unicode),
      Case(ScoreRequest{.data_url = "http://127.0.0.1/data/0x2",
                        .data_checksum = "9Wt",
                        .data_size = 3,
                        .model_manifests = {kPlainManifest, unicode, kKeyedManifest},
                        .target_embedding = {1.5f, -0.25f, 1e-30f, 0.1f},
                        .seed = 7}),
      Case(ScoreRequest{}),
      Case(ScoreResponse{.winner = 2, .loss_score = {0.1f, 3.4e38f}, .embedding = {}, .distance = {-1e-45f}}),
      Case(HealthRequest{}),
      Case(HealthResponse{.healthy = false}),
      Case(HealthResponse{.healthy = true}),
      Case(AdvanceEpochRequest{}),
      Case(AdvanceEpochResponse{.epoch = 1ull << 40}),
  };
}

// Runs the oracle over the cases: one hex line per case, or none when it failed (the reason in
// `why`).
std::vector<std::string> RunOracle(const std::vector<OracleCase>& cases, std::string& why) {
  const char* script = std::getenv("VELN_SIDE_ORACLE");
  const char* root = std::getenv("VELN_PROJECT_ROOT");
  if (script == nullptr || root == nullptr) {
    why = "VELN_SIDE_ORACLE and VELN_PROJECT_ROOT are not set";
    return {};
  }
  // The process id keeps test processes that run at the same time from sharing an input file.
  const auto input = std::filesystem::temp_directory_path() /
                     ("side_services_oracle_" + std::to_string(::getpid()) + ".txt");
  {
    // The enclosing block closes the stream, and so flushes it, before the child opens the file.
    std::ofstream out(input);
    for (const OracleCase& c : cases) out << c.name << '\t' << c.form << '\n';
  }
  // Single quotes keep blanks in the paths from splitting the command in the shell that popen
  // starts; the paths must hold no single quote themselves.
  const std::string command = "PYTHONPATH='" + std::string(root) + "' /usr/bin/python3 '" + script +
                              "' < '" + input.string() + "'";
  std::vector<std::string> lines;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      // fgets returns at most 4095 characters here, so a longer line comes in pieces. It is stored
      // only when its newline arrives.
      line += buffer;
      if (line.back() == '\n') {
        line.pop_back();
        lines.push_back(line);
        line.clear();
      }
    }
    // A non-zero exit also discards the lines already read, so a partial answer is never compared.
    if (::pclose(pipe) != 0) {
      why = "the oracle failed";
      lines.clear();
    }
  }
  std::filesystem::remove(input);
  return lines;
}

TEST(SideServiceRecords, BytesAgreeWithTheLocalNetworksBcs) {
  // Only a missing interpreter skips the test. Unset variables or a failing script leave the
  // oracle's list empty and fail it below.
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  const std::vector<OracleCase> cases = OracleCases();
  std::string why;
  const std::vector<std::string> oracle = RunOracle(cases, why);
  ASSERT_FALSE(oracle.empty()) << why;
  // Answers are matched to cases by position, so the counts must agree before oracle[i] is read.
  ASSERT_EQ(oracle.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string hex = ToHex(cases[i].bytes);
    // ToHex separates bytes with blanks, while the oracle's lines are compared without any.
    std::erase(hex, ' ');
    EXPECT_EQ(hex, oracle[i]) << cases[i].name << " " << cases[i].form;
    EXPECT_TRUE(cases[i].decodes_back(cases[i].bytes)) << cases[i].form;
  }
}

// Pins the text form that Case hands to the oracle: single quotes, and fields by name in order.
TEST(SideServiceRecords, PythonFormOfTheFaucetResponse) {
  const GasResponse response{.status = "Success",
                             .coins_sent = {{.amount = 5, .id = "0x1", .transfer_tx_digest = "D"}}};
  EXPECT_EQ(types::form::ToText(response),
            "{'status': 'Success', 'coins_sent': [{'amount': 5, 'id': '0x1', 'transfer_tx_digest': 'D'}]}");
}

struct FailureCase {
  std::string body;
  std::string message;
};

// A failed ASSERT leaves only this helper: the rest of its list is skipped, but the calling test
// goes on to the next record.
template <class R>
void ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    auto decoded = BcsCodec<R, R>::Decode(HexBytes(c.body));
    ASSERT_FALSE(decoded.ok()) << R::kName << " " << c.body;
    EXPECT_EQ(decoded.error().code, rpc::transport::StatusCode::kInternal);
    EXPECT_EQ(decoded.error().message, c.message) << R::kName << " " << c.body;
    // The reader's text is all the status carries.
    EXPECT_TRUE(decoded.error().details.empty() && decoded.error().metadata.empty() &&
                !decoded.error().source.has_value());
  }
}

TEST(BcsCodecDecode, FailuresAreInternalStatusesWithTheReadersText) {
  // 02 is neither false nor true; 01 00 is a whole record with one byte left over.
  ExpectFailures<HealthResponse>({
      {"02", "expected boolean"},
      {"01 00", "remaining input"},
  });
  ExpectFailures<AdvanceEpochResponse>({
      {"01 02 03 04 05 06 07", "unexpected end of input"},
  });
  // The strings come first: two bytes announced but one given, then c3 without a continuation
  // byte. 80 00 spells zero in two bytes. Where the body starts with 00, the status is empty and
  // the coin count follows: a last byte of 10 gives 2^32, too big for 32 bits, and 08 gives 2^31,
  // one above the allowed length. In the last body ff opens a length that never ends.
  ExpectFailures<GasResponse>({
      {"02 6f", "unexpected end of input"},
      {"02 c3 28 00", "malformed utf8"},
      {"80 00", "ULEB128 encoding was not minimal in size"},
      {"00 80 80 80 80 10", "ULEB128-encoded integer did not fit in the target size"},
      {"00 80 80 80 80 08", "exceeded max sequence length: 2147483648"},
      {"00 01 01 00 00 00 00 00 00 00 00 ff", "unexpected end of input"},
  });
  // An option's first byte must be 00 or 01, and ff cannot occur in UTF-8.
  ExpectFailures<ManifestInput>({
      {"01 75 01 63 05 00 00 00 00 00 00 00 02", "expected option type"},
      {"01 75 01 63 05 00 00 00 00 00 00 00 01 01 ff", "malformed utf8"},
  });
  // One float is announced, but only three of its four bytes follow.
  ExpectFailures<ScoreResponse>({
      {"00 00 00 00 00 00 00 00 01 00 00 80", "unexpected end of input"},
  });
}

TEST(BcsCodecDecode, SmallAndLargeBodies) {
  auto healthy = BcsCodec<HealthRequest, HealthResponse>::Decode(HexBytes("01"));
  ASSERT_TRUE(healthy.ok());
  // Two layers: the star opens the result, the arrow the optional message inside it.
  EXPECT_TRUE((*healthy)->healthy);
  auto unhealthy = BcsCodec<HealthRequest, HealthResponse>::Decode(HexBytes("00"));
  ASSERT_TRUE(unhealthy.ok());
  EXPECT_FALSE((*unhealthy)->healthy);
  auto epoch = BcsCodec<AdvanceEpochRequest, AdvanceEpochResponse>::Decode(HexBytes("08 07 06 05 04 03 02 01"));
  ASSERT_TRUE(epoch.ok());
  EXPECT_EQ((*epoch)->epoch, 0x0102030405060708u);
}

TEST(BcsCodecDecode, AZeroLengthBodyIsNoMessageForRecordsWithFields) {
  const std::span<const std::uint8_t> empty;
  // Generic because each codec returns its own type. The expected outcome is a success that holds
  // no message, not an error.
  auto check = [&](auto decoded) {
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded->has_value());
  };
  check(BcsCodec<GasRequest, GasResponse>::Decode(empty));
  check(BcsCodec<GasRequest, GasCoinInfo>::Decode(empty));
  check(BcsCodec<ScoreRequest, ScoreResponse>::Decode(empty));
  check(BcsCodec<HealthRequest, HealthResponse>::Decode(empty));
  check(BcsCodec<AdvanceEpochRequest, AdvanceEpochResponse>::Decode(empty));
  // With the types swapped, Decode reads the fieldless HealthRequest. No bytes is its complete
  // encoding, so here a message is present.
  auto fieldless = BcsCodec<HealthResponse, HealthRequest>::Decode(empty);
  ASSERT_TRUE(fieldless.ok());
  EXPECT_TRUE(fieldless->has_value());
}

// In the body below 00 is the empty status, and c0 84 3d is 64 + 4 * 128 + 61 * 16384 = 1000000 in
// ULEB128. Each coin takes 8 + 2 + 2 = 12 bytes, so the 28 bytes end where the third coin should
// start.
TEST(BcsCodecDecode, AForgedListLengthReservesNothingLarge) {
  // A million coins announced, two present: the read fails when the body runs out.
  std::vector<std::uint8_t> body = HexBytes("00 c0 84 3d");
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::uint8_t> coin = Body(GasCoinInfo{.amount = 1, .id = "x", .transfer_tx_digest = "y"});
    body.insert(body.end(), coin.begin(), coin.end());
  }
  auto decoded = BcsCodec<GasRequest, GasResponse>::Decode(body);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().message, "unexpected end of input");
}

}  // namespace
}  // namespace veln::sdk::side_services
