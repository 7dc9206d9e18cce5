// The coin and object look-ups against a scripted node: which coin wins, how many pages are read,
// and the texts of each failure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "python/lookups/object_lookup.h"
#include "rpc/transport/status_code.h"
#include "tests/support/scripted_node.h"

namespace veln::tests {
namespace {

namespace pv = rpc::proto::veln;
using Code = rpc::transport::StatusCode;

// The first and last bytes differ (0xab and 0x01) with zeros between, so a reversed or shortened
// owner would not match kOwnerHex.
const types::VelnAddress kOwner = [] {
  types::Bytes32 bytes{};
  bytes[0] = 0xab;
  bytes[31] = 0x01;
  return types::VelnAddress(bytes);
}();
// Must stay in step with kOwner: two digits, sixty zeros and two digits make the 64 digits of a
// 32-byte address, with no 0x prefix. Requests and failure texts are compared with it.
const std::string kOwnerHex = "ab" + std::string(60, '0') + "01";

// Gives two lower-case digits for the low eight bits and drops the higher ones, which lets
// CoinObject pass the whole number for its second byte: HexByte(0x1f0) is "f0".
std::string HexByte(unsigned value) {
  static const char* kHex = "0123456789abcdef";
  return {kHex[(value >> 4) & 15], kHex[value & 15]};
}

// A coin whose ID starts with the two bytes of `n` and holds `balance` shannons.
pv::Object CoinObject(unsigned n, std::uint64_t balance) {
  // The high byte comes first: 240 gives an ID starting "00f0", and 0x0102 one starting "0102".
  // Number reads the bytes back in the same order, so numbers up to 65535 survive the round trip.
  pv::Object coin = CoinMessage(IdText(HexByte(n >> 8) + HexByte(n)), 3, kOwnerHex);
  coin.contents = rpc::transport::Bytes(8);
  // The balance is written as eight bytes, lowest first: 1000 is 0x3e8, so the contents start e8
  // 03 and the rest are zero.
  for (int i = 0; i < 8; ++i) (*coin.contents)[i] = static_cast<std::uint8_t>(balance >> (8 * i));
  return coin;
}

// Recovers the number given to CoinObject from the first two bytes of the reference's object ID,
// so a test can tell which coin was chosen: 00 f0 gives 240.
unsigned Number(const types::ObjectRef& reference) {
  const auto& bytes = std::get<0>(reference).bytes();
  return bytes[0] << 8 | bytes[1];
}

// Leaving the token out makes this the last page of a listing; passing one tells the reader that
// more pages can be asked for.
pv::ListOwnedObjectsResponse Page(std::vector<pv::Object> objects,
                                  std::optional<rpc::transport::Bytes> token = std::nullopt) {
  return pv::ListOwnedObjectsResponse{std::move(objects), std::move(token)};
}

// Each test gets a fresh fixture, so `sent` starts empty, but it keeps growing over the look-ups
// made within one test.
class LookupTest : public ::testing::Test {
 protected:
  Result<types::ObjectRef, py::LookupError> FetchCoin() {
    return Await(py::auto_fetch_coin(client, kOwner));
  }
  Result<types::ObjectRef, py::LookupError> FetchBond() {
    return Await(py::fetch_bond_coin(client, kOwner));
  }
  // Success gives a fixed text instead of reading an error that is not there, so a comparison with
  // an expected failure fails readably.
  std::string ErrorOf(const Result<types::ObjectRef, py::LookupError>& result) {
    return result.ok() ? "no error" : result.error().message();
  }

  // Declared before the client because members are initialised in this order and the client is
  // built over the node.
  std::shared_ptr<ScriptedNode> node = std::make_shared<ScriptedNode>();
  rpc::api::client::Client client = ClientOver(node);
};

TEST_F(LookupTest, TheLargestBalanceWinsAndTheFirstListedWinsATie) {
  struct Case {
    std::vector<std::uint64_t> balances;
    unsigned chosen;
  };
  // In the first case the 9 at index 1 beats the 5, and the equal 9 at index 2 does not replace
  // it. With nothing but zeros, index 0 is still chosen, so an empty coin counts as a find.
  const Case cases[] = {{{5, 9, 9}, 1}, {{0, 0, 0}, 0}, {{1, 0, 7, 3}, 2}, {{42}, 0}};
  for (const Case& c : cases) {
    std::vector<pv::Object> coins;
    for (unsigned i = 0; i < c.balances.size(); ++i) coins.push_back(CoinObject(i, c.balances[i]));
    node->Reply(Page(coins));
    auto chosen = FetchCoin();
    ASSERT_TRUE(chosen.ok()) << ErrorOf(chosen);
    EXPECT_EQ(Number(*chosen), c.chosen) << c.balances.size();
  }
}

TEST_F(LookupTest, EveryPageIsReadWithTheCoinListingRequest) {
  for (unsigned page = 0; page < 3; ++page) {
    std::vector<pv::Object> coins;
    // The pages hold 100, 100 and 50 coins, numbered 0 to 249 without gaps.
    for (unsigned i = 0; i < (page < 2 ? 100u : 50u); ++i) {
      const unsigned n = page * 100 + i;
      // Coin 240 is on the third page, at position 40, so a look-up that stopped earlier would
      // return a coin of balance 10 instead.
      coins.push_back(CoinObject(n, n == 240 ? 1000 : 10));
    }
    // The first page's token is a single zero byte: it must count as a token because it is
    // present, whatever its value.
    node->Reply(Page(coins, page < 2 ? std::optional(rpc::transport::Bytes{std::uint8_t(page)})
                                     : std::nullopt));
  }
  auto chosen = FetchCoin();
  ASSERT_TRUE(chosen.ok()) << ErrorOf(chosen);
  EXPECT_EQ(Number(*chosen), 240u);
  ASSERT_EQ(node->sent.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    auto sent = node->Sent<pv::ListOwnedObjectsRequest>(i);
    EXPECT_EQ(sent.owner, kOwnerHex);
    EXPECT_EQ(sent.page_size, 100u);
    EXPECT_EQ(sent.object_type, "Coin");
    // Only the first request goes out without a token. The check covers the token's presence, not
    // its bytes.
    EXPECT_EQ(sent.page_token.has_value(), i > 0);
  }
}

TEST_F(LookupTest, FailuresOfTheCoinLookUp) {
  // Nothing listed, even with a token on the empty page.
  node->Reply(Page({}, rpc::transport::Bytes{1}));
  EXPECT_EQ(ErrorOf(FetchCoin()), "No coin found for " + kOwnerHex);
  // One request was sent, so the empty page ended the look-up and its token was not followed.
  EXPECT_EQ(node->sent.size(), 1u);

  // A failed second page discards the coins of the first.
  node->Reply(Page({CoinObject(1, 50)}, rpc::transport::Bytes{1}));
  node->Fail(CallStatus{.code = Code::kUnavailable, .message = "gone"});
  EXPECT_EQ(ErrorOf(FetchCoin()),
            "status: Unavailable, message: \"gone\", details: b\"\", metadata: {}");

  // An object that does not convert ends the look-up though more coins follow.
  pv::Object pebble = CoinObject(2, 5);
  pebble.object_type = "Pebble";
  node->Reply(Page({CoinObject(1, 1), pebble, CoinObject(3, 99)}));
  const std::string error = ErrorOf(FetchCoin());
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix
  // and gives npos otherwise.
  EXPECT_EQ(error.rfind("status: Unknown, message: \"error converting from protobuf", 0), 0u)
      << error;
  EXPECT_NE(error.find("Unknown object type: Pebble"), std::string::npos) << error;
}

TEST_F(LookupTest, AnUnreadableBalanceCountsAsZero) {
  pv::Object odd = CoinObject(0, 0);
  // Three bytes replace the eight that CoinObject writes, too few for a 64-bit balance.
  odd.contents = rpc::transport::Bytes{1, 2, 3};
  node->Reply(Page({odd, CoinObject(1, 0)}));
  auto first = FetchCoin();
  ASSERT_TRUE(first.ok()) << ErrorOf(first);
  // Both balances count as zero, so the tie goes to the first listed. Had the odd coin been
  // skipped, coin 1 would have won.
  EXPECT_EQ(Number(*first), 0u);
  node->Reply(Page({odd, CoinObject(1, 1)}));
  auto later = FetchCoin();
  ASSERT_TRUE(later.ok()) << ErrorOf(later);
  // A balance of 1 is enough to beat the unreadable one, which shows that it is not taken for a
  // larger number.
  EXPECT_EQ(Number(*later), 1u);
}

TEST_F(LookupTest, TheBondCoinIsTheFirstListedAndNothingMoreIsRead) {
  // The token and the richer coin queued behind it are there to be ignored: coin 4 is taken
  // although its balance is 0.
  node->Reply(Page({CoinObject(4, 0)}, rpc::transport::Bytes{9}));
  node->Reply(Page({CoinObject(5, 1000)}));
  auto bond = FetchBond();
  ASSERT_TRUE(bond.ok()) << ErrorOf(bond);
  EXPECT_EQ(Number(*bond), 4u);
  ASSERT_EQ(node->sent.size(), 1u);
  auto sent = node->Sent<pv::ListOwnedObjectsRequest>(0);
  EXPECT_EQ(sent.page_size, 1u);
  EXPECT_EQ(sent.owner, kOwnerHex);
  EXPECT_EQ(sent.object_type, "Coin");

  // The second page was left unread above. Without clearing it, it would answer the next look-up
  // in place of the empty page.
  node->replies.clear();
  node->Reply(Page({}));
  EXPECT_EQ(ErrorOf(FetchBond()), "No bond coin found for address " + kOwnerHex);
  node->Fail(CallStatus{.code = Code::kInternal, .message = "x"});
  EXPECT_EQ(ErrorOf(FetchBond()), "status: Internal, message: \"x\", details: b\"\", metadata: {}");
}

TEST_F(LookupTest, AnObjectReferenceHasTheFetchedVersionAndALocalDigest) {
  pv::Object object = CoinObject(7, 12);
  object.version = 41;
  node->Reply(pv::GetObjectResponse{object});
  types::Bytes32 id_bytes{};
  // Byte 1 set to 7 matches the ID that CoinObject(7, ...) starts with, 00 07.
  id_bytes[1] = 7;
  auto reference = Await(py::auto_fetch_object_ref(client, types::ObjectID(id_bytes)));
  ASSERT_TRUE(reference.ok()) << ErrorOf(reference);
  EXPECT_EQ(Number(*reference), 7u);
  EXPECT_EQ(std::get<1>(*reference).value, 41u);
  // The reply's digest text is all zeros; the reference's digest is computed from the contents.
  EXPECT_NE(std::get<2>(*reference).bytes(), types::Bytes32{});
  node->Fail(CallStatus{.code = Code::kNotFound, .message = "Object 0x07 not found"});
  auto missing = Await(py::auto_fetch_object_ref(client, types::ObjectID(id_bytes)));
  EXPECT_EQ(ErrorOf(missing),
            "status: NotFound, message: \"Object 0x07 not found\", details: b\"\", metadata: {}");
  auto sent = node->Sent<pv::GetObjectRequest>(0);
  EXPECT_EQ(sent.object_id, types::ObjectID(id_bytes).to_string());
  // The request names no version, so the 41 in the reference can only have come from the reply.
  EXPECT_FALSE(sent.version.has_value());
}

}  // namespace
}  // namespace veln::tests
