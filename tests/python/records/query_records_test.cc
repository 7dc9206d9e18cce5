// The records the query methods hand to Python, in their Python form (key order, None for absent
// values, nested records), and the node target's conversion with its identifier rule and defaults.
#include "python/records/query_records.h"

#include <gtest/gtest.h>

#include <string>

#include "python/records/target_record.h"
#include "types/form/text_sink.h"
#include "types/form/write.h"

namespace veln::py {
namespace {

// Renders a record as text through the same Write call for every record type here, so one string
// comparison covers key names, key order and nesting together.
template <class T>
std::string Form(const T& record) {
  types::form::TextSink sink;
  types::form::Write(record, sink);
  return sink.text();
}

TEST(TargetRecord, EmptyMessageGivesTheDefaults) {
  // An absent id gives an empty text, not the prefix, while the absent submitter and winning model
  // stay None.
  EXPECT_EQ(Form(proto_target_to_obj({})),
            "{'id': '', 'status': '', 'embedding': [], 'model_ids': [], 'distance_threshold': 0, "
            "'reward_pool': 0, 'generation_epoch': 0, 'bond_amount': 0, 'submitter': None, "
            "'winning_model_id': None}");
}

TEST(TargetRecord, IdentifiersGetTheirPrefixAndUnreadFieldsAreDropped) {
  rpc::proto::veln::Target target;
  target.id = "abc";
  target.embedding = {0.5F, -1.0F};
  // Only a lower-case 0x counts as a prefix already there: "2" becomes "0x2", the empty ID becomes
  // "0x", and "0X3" gets a second prefix, "0x0X3".
  target.model_ids = {"0x1", "2", "", "0X3"};
  target.distance_threshold = 0.25F;
  target.reward_pool = 7;
  target.generation_epoch = 3;
  target.status = "open";
  // This and winning_model_owner are set only to show that they leave no trace in the expected
  // text.
  target.fill_epoch = 9;
  target.submitter = "";
  target.winning_model_id = "0x12";
  target.winning_model_owner = "owner";
  // The largest unsigned 64-bit value, which would come out negative if it passed through a signed
  // type.
  target.bond_amount = 18446744073709551615ULL;
  const TargetObj obj = proto_target_to_obj(target);
  EXPECT_EQ(Form(obj),
            "{'id': '0xabc', 'status': 'open', 'embedding': [0.5, -1], "
            "'model_ids': ['0x1', '0x2', '0x', '0x0X3'], 'distance_threshold': 0.25, "
            "'reward_pool': 7, 'generation_epoch': 3, 'bond_amount': 18446744073709551615, "
            "'submitter': '0x', 'winning_model_id': '0x12'}");
}

TEST(TargetRecord, PresentButEmptyIdIsTheBarePrefix) {
  rpc::proto::veln::Target target;
  target.id = "";
  // Presence decides, not length: the absent id in the test of defaults gives '' instead.
  EXPECT_EQ(proto_target_to_obj(target).id, "0x");
}

TEST(QueryRecords, TargetPageWithAndWithoutToken) {
  TargetPageObj page;
  EXPECT_EQ(Form(page), "{'targets': [], 'next_page_token': None}");
  page.targets.push_back(proto_target_to_obj({}));
  // An empty token is still a token, so it is written as '' and not as None.
  page.next_page_token = "";
  // The 20 characters compared run up to and including the space after the first target's id key.
  EXPECT_EQ(Form(page).substr(0, 20), "{'targets': [{'id': ");
  EXPECT_TRUE(Form(page).ends_with("'next_page_token': ''}"));
}

TEST(QueryRecords, EpochWithAndWithoutItsEnd) {
  EpochInfoObj epoch{4, 100, 1700000000999, std::nullopt};
  EXPECT_EQ(Form(epoch),
            "{'epoch': 4, 'first_checkpoint_id': 100, 'epoch_start_timestamp_ms': 1700000000999, "
            "'end_of_epoch_info': None}");
  // The two levels are absent independently: the end record is now there while its own timestamp
  // is still None.
  epoch.end_of_epoch_info = EndOfEpochInfoObj{150, std::nullopt};
  EXPECT_TRUE(Form(epoch).ends_with(
      "'end_of_epoch_info': {'last_checkpoint_id': 150, 'epoch_end_timestamp_ms': None}}"));
  epoch.end_of_epoch_info->epoch_end_timestamp_ms = 5;
  // The two closing braces belong to the nested record and to the epoch, so the timestamp must be
  // the last key of both.
  EXPECT_TRUE(Form(epoch).ends_with("'epoch_end_timestamp_ms': 5}}"));
}

TEST(QueryRecords, ModelManifestWithAndWithoutKey) {
  ModelManifestObj manifest{"https://w", "11111111111111111111111111111111", 42, std::nullopt};
  EXPECT_EQ(Form(manifest),
            "{'url': 'https://w', 'checksum': '11111111111111111111111111111111', 'size': 42, "
            "'decryption_key': None}");
  // Only the last key changes, from None to a quoted text, though the key looks like a number.
  manifest.decryption_key = "2";
  EXPECT_TRUE(Form(manifest).ends_with("'decryption_key': '2'}"));
}

}  // namespace
}  // namespace veln::py
