// The owned-object listing against a scripted node: paging, tokens, masks, the log line of each
// object and how failures of a page or of one object are read.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rpc/api/client.h"
#include "rpc/api/error.h"
#include "rpc/proto/debug_text.h"
#include "runtime/log.h"
#include "tests/support/scripted_node.h"

namespace veln::tests {
namespace {

using ::testing::ElementsAre;
using rpc::api::Code;
namespace pv = rpc::proto::veln;

// What a reader of the stream gets, item by item: the object's ID text or "status:" and its
// message; the end is not listed.
boost::asio::awaitable<std::vector<std::string>> ReadAll(rpc::api::client::OwnedObjects& objects) {
  std::vector<std::string> items;
  for (;;) {
    // Next() has three outcomes: an empty optional at the end, an object, or a status. Reading
    // goes on after a status, since objects can follow a malformed one.
    auto item = co_await objects.Next();
    if (!item) break;
    if (item->ok()) {
      items.push_back(std::to_string((**item)->id().bytes()[0]));
    } else {
      items.push_back("status:" + item->error().message);
    }
  }
  co_return items;
}

pv::Object Coin(std::uint8_t first_byte) {
  static const char* kHex = "0123456789abcdef";
  // The two nibbles become two hex digits: 0x2 gives "02", 0xab would give "ab".
  std::string first = {kHex[first_byte >> 4], kHex[first_byte & 15]};
  return CoinMessage(IdText(first), 1, IdText("cd"));
}

pv::ListOwnedObjectsResponse Page(std::vector<pv::Object> objects,
                                  std::optional<rpc::transport::Bytes> token) {
  return pv::ListOwnedObjectsResponse{std::move(objects), std::move(token)};
}

// Reports each level as enabled, so that nothing is filtered before Write(). Writes are locked,
// but tests read lines directly and have to do so once the listing is done.
class RecordingSink : public runtime::LogSink {
 public:
  bool Enabled(runtime::Level, std::string_view) const override { return true; }
  void Write(runtime::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines.push_back(std::string(runtime::LevelName(level)) + " " + std::string(target) + " " +
                    std::string(message));
  }
  std::vector<std::string> lines;

 private:
  std::mutex mutex_;
};

class ListingTest : public ::testing::Test {
 protected:
  // The sink is global, and the destructor runs even when an ASSERT left the test early, so a
  // recording sink does not reach the next test.
  ~ListingTest() override { runtime::SetLogSink(nullptr); }

  std::vector<std::string> List(pv::ListOwnedObjectsRequest request) {
    // The stream is passed by reference into a coroutine, so it is held here until Await has
    // returned.
    std::unique_ptr<rpc::api::client::OwnedObjects> objects =
        client.list_owned_objects(std::move(request));
    return Await(ReadAll(*objects));
  }

  std::shared_ptr<ScriptedNode> node = std::make_shared<ScriptedNode>();
  rpc::api::client::Client client = ClientOver(node);
};

// Three pages: the token {7, 7} is sent with the second request, the empty token with the third,
// and the missing token ends the listing. Testing the token for emptiness instead of presence
// would lose object 4.
TEST_F(ListingTest, PagesFollowTheTokensUntilAPageComesWithout) {
  node->Reply(Page({Coin(1), Coin(2)}, rpc::transport::Bytes{7, 7}));
  node->Reply(Page({Coin(3)}, rpc::transport::Bytes{}));  // present though empty: one more page
  node->Reply(Page({Coin(4)}, std::nullopt));
  pv::ListOwnedObjectsRequest request;
  request.owner = IdText("cd");
  request.page_size = 2;
  request.object_type = "Coin";
  EXPECT_THAT(List(request), ElementsAre("1", "2", "3", "4"));
  ASSERT_EQ(node->sent.size(), 3u);
  EXPECT_EQ(node->sent[0].path, "/veln.rpc.StateService/ListOwnedObjects");
  auto first = node->Sent<pv::ListOwnedObjectsRequest>(0);
  auto second = node->Sent<pv::ListOwnedObjectsRequest>(1);
  auto third = node->Sent<pv::ListOwnedObjectsRequest>(2);
  EXPECT_FALSE(first.page_token.has_value());
  EXPECT_EQ(second.page_token, (rpc::transport::Bytes{7, 7}));
  EXPECT_EQ(third.page_token, rpc::transport::Bytes{});
  // Owner, page size, type and default mask have to be repeated with each page, and not just the
  // token.
  for (const auto& sent : {first, second, third}) {
    EXPECT_EQ(sent.owner, IdText("cd"));
    EXPECT_EQ(sent.page_size, 2u);
    EXPECT_EQ(sent.object_type, "Coin");
    ASSERT_TRUE(sent.read_mask);
    EXPECT_THAT(sent.read_mask->paths,
                ElementsAre("object_id", "version", "digest", "object_type", "owner", "contents",
                            "previous_transaction"));
  }
}

// A mask that is present but has no paths is taken as the caller's choice. The seven default paths
// are filled in when the field is unset, as in the paging test.
TEST_F(ListingTest, ACallersMaskIsSentUnchangedEvenWhenEmpty) {
  node->Reply(Page({}, std::nullopt));
  pv::ListOwnedObjectsRequest request;
  request.read_mask = rpc::proto::FieldMask{};
  EXPECT_TRUE(List(request).empty());
  auto sent = node->Sent<pv::ListOwnedObjectsRequest>(0);
  ASSERT_TRUE(sent.read_mask);
  EXPECT_TRUE(sent.read_mask->paths.empty());
  EXPECT_FALSE(sent.page_size.has_value());
}

// The lack of objects outranks the token: a second request would be recorded if the token were
// followed.
TEST_F(ListingTest, AnEmptyPageEndsTheListingDespiteItsToken) {
  node->Reply(Page({}, rpc::transport::Bytes{1}));
  EXPECT_TRUE(List({}).empty());
  EXPECT_EQ(node->sent.size(), 1u);
}

// After the status the stream ends. The third reply stays queued, and the two recorded requests
// prove that it was not fetched.
TEST_F(ListingTest, AFailedPageIsTheLastItem) {
  node->Reply(Page({Coin(1), Coin(2)}, rpc::transport::Bytes{5}));
  node->Fail(CallStatus{.code = Code::kUnavailable, .message = "gone"});
  node->Reply(Page({Coin(3)}, std::nullopt));  // never asked for
  EXPECT_THAT(List({}), ElementsAre("1", "2", "status:gone"));
  EXPECT_EQ(node->sent.size(), 2u);
}

TEST_F(ListingTest, AMalformedObjectIsReadAsAStatusAndTheNextOnesFollow) {
  pv::Object malformed = Coin(2);
  malformed.object_type = "Pebble";
  node->Reply(Page({Coin(1), malformed, Coin(3)}, std::nullopt));
  EXPECT_THAT(List({}),
              ElementsAre("1",
                          "status:error converting from protobuf: field: object reason: "
                          "FIELD_INVALID description: error converting from protobuf: field: "
                          "object_type reason: FIELD_INVALID description: Unknown object type: "
                          "Pebble",
                          "3"));
}

// The malformed object cannot be converted, yet its line must appear, which pins the logging ahead
// of the conversion. The count of two also means that nothing else on this path logs.
TEST_F(ListingTest, EveryListedObjectIsLoggedBeforeItsConversion) {
  auto sink = std::make_shared<RecordingSink>();
  runtime::SetLogSink(sink);
  pv::Object malformed = Coin(2);
  malformed.owner.reset();
  node->Reply(Page({Coin(1), malformed}, std::nullopt));
  (void)List({});
  ASSERT_EQ(sink->lines.size(), 2u);
  EXPECT_EQ(sink->lines[1], "INFO rpc::api::client Getting object (gas) : " +
                                rpc::proto::DebugText(malformed));
  EXPECT_THAT(sink->lines[0], ::testing::StartsWith("INFO rpc::api::client Getting object (gas) : Object {"));
}

TEST_F(ListingTest, AReaderThatStopsEarlyCostsOnlyThePagesItRead) {
  node->Reply(Page({Coin(1), Coin(2)}, rpc::transport::Bytes{5}));
  node->Reply(Page({Coin(3)}, std::nullopt));
  auto objects = client.list_owned_objects({});
  auto first_two = Await([](rpc::api::client::OwnedObjects& stream) -> boost::asio::awaitable<int> {
    int read = 0;
    for (int i = 0; i < 2; ++i) {
      auto item = co_await stream.Next();
      // Adds 1 only for a real object, so a total of 2 rules out an early end or a status.
      read += item && item->ok();
    }
    co_return read;
  }(*objects));
  // Dropped before the requests are counted, so destroying a stream that still has a page token to
  // follow must not send anything either.
  objects.reset();
  EXPECT_EQ(first_two, 2);
  EXPECT_EQ(node->sent.size(), 1u);
}

// Creating the stream sends no request; the first page is left to the first Next().
TEST_F(ListingTest, NothingIsFetchedBeforeTheFirstRead) {
  auto objects = client.list_owned_objects({});
  EXPECT_TRUE(node->sent.empty());
}

}  // namespace
}  // namespace veln::tests
