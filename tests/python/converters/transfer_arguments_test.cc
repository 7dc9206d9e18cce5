// The argument rules of the coin, object and stake methods: which text is parsed first, the exact
// texts of each failure, and the amounts in shannons.
#include "python/converters/transfer_arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "python/converters/chain_ids.h"

namespace veln::py {
namespace {

// The one text expected for every malformed address, whatever is wrong with it.
const std::string kAddressError =
    "Unable to parse AccountAddress (must be hex string of length 32)";
const std::string kPrefixMissing = "ObjectID hex literal must start with 0x";
const std::string kHex64 = std::string(62, '0') + "ab";  // 64 digits without "0x"

// Writes the high four bits first and in lower case, so 0xab becomes "ab".
std::string Hex(const types::Bytes32& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

TEST(ParseAddress, AcceptsPaddedLiteralsAndBareDigits) {
  struct Case {
    std::string text;
    std::string hex;
  };
  // With "0x" in front, short digits are padded with zeros on the left, and "0x" alone gives the
  // all-zero address. Without it, the full 64 digits are needed. Upper-case digits are accepted
  // and compare equal to their lower-case form.
  const Case cases[] = {
      {"0x2", std::string(63, '0') + "2"},
      {"0x", std::string(64, '0')},
      {kHex64, kHex64},
      {"0x" + kHex64, kHex64},
      {"0x" + std::string(64, 'F'), std::string(64, 'f')},
  };
  for (const Case& c : cases) {
    auto address = parse_address(c.text);
    ASSERT_TRUE(address.ok()) << c.text;
    EXPECT_EQ(Hex(address->bytes()), c.hex) << c.text;
  }
}

TEST(ParseAddress, RefusesEverythingElseWithOneText) {
  // The lengths 63 and 65 sit on either side of the required 64. The prefix must be a lower-case
  // "0x", and a leading space is not trimmed.
  for (const std::string text :
       {std::string(""), std::string("2"), std::string(63, '1'), std::string(65, '1'),
        "0x" + std::string(65, '1'), std::string("0xg"), std::string("0X2"), std::string(" 0x2")}) {
    auto address = parse_address(text);
    ASSERT_FALSE(address.ok()) << text;
    EXPECT_EQ(address.error().message(), kAddressError) << text;
  }
}

TEST(ParseObjectId, TextsAndFailures) {
  auto padded = parse_object_id("0x1");
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(padded->to_string(), "0x" + std::string(63, '0') + "1");
  auto bare = parse_object_id(kHex64);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->to_string(), "0x" + kHex64);

  struct Case {
    std::string text;
    std::string message;
  };
  // The same text is expected when the prefix is there but the digits are not hex or number more
  // than 64.
  const Case cases[] = {
      {"1", kPrefixMissing},  // bare digits must be exactly 64
      {std::string(63, 'a'), kPrefixMissing},
      {"", kPrefixMissing},
      {"0xzz", kPrefixMissing},
      {"0x" + std::string(65, 'a'), kPrefixMissing},
  };
  for (const Case& c : cases) {
    auto id = parse_object_id(c.text);
    ASSERT_FALSE(id.ok()) << c.text;
    EXPECT_EQ(id.error().message(), c.message) << c.text;
  }
}

TEST(ParseLists, KeepOrderAndStopAtTheFirstBadText) {
  // The repeated "0x1" must survive: the list is neither sorted nor freed of duplicates, so the
  // first and third results are equal.
  const std::vector<std::string> ids = {"0x1", "0x2", "0x1"};
  auto parsed = parse_object_ids(ids);
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->size(), 3u);
  EXPECT_EQ((*parsed)[0], (*parsed)[2]);
  // Byte 31 is the last and least significant one, which is where the digit of a short padded
  // literal ends up.
  EXPECT_EQ((*parsed)[1].bytes()[31], 2);

  const std::vector<std::string> bad = {"0x1", "nothex", "0xzz"};
  auto failed = parse_object_ids(bad);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), kPrefixMissing);
  // An empty list is valid input and not an error.
  EXPECT_TRUE(parse_addresses(std::vector<std::string>{}).ok());
}

TEST(ConvertTransferCoin, AmountRuleAndRecipient) {
  struct Case {
    double veln;
    std::uint64_t shannons;
  };
  // The amount is multiplied by 1e9, cut toward zero and held within the u64 range. 1e-10 gives
  // 0.1 and so 0; negative values and NaN give 0. 1e10 gives 1e19, which still fits below about
  // 1.8e19, while 1e11 gives 1e20 and is held at the maximum, as is infinity.
  const Case cases[] = {
      {0.5, 500000000},
      {1.001, 1000999999},  // the double product falls just below 1.001e9
      {1e-10, 0},
      {-1.0, 0},
      {-3.0, 0},
      {std::nan(""), 0},
      {1.0, 1000000000},
      {1e10, 10000000000000000000ULL},
      {1e11, std::numeric_limits<std::uint64_t>::max()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::uint64_t>::max()},
  };
  for (const Case& c : cases) {
    auto args = convert_transfer_coin("0x2", c.veln);
    ASSERT_TRUE(args.ok());
    EXPECT_EQ(args->amount, c.shannons) << c.veln;
    EXPECT_EQ(args->recipient.bytes()[31], 2);
  }
  auto bad = convert_transfer_coin("0xnope", 1.0);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), kAddressError);
}

TEST(ConvertPayCoins, ListsOfAnyLengthsInOrder) {
  // Two recipients but one amount: the conversion accepts lists of different lengths and does not
  // pair them up.
  const std::vector<std::string> recipients = {"0x1", "0x2"};
  const std::vector<double> amounts = {0.25};
  auto args = convert_pay_coins(recipients, amounts);
  ASSERT_TRUE(args.ok());
  ASSERT_EQ(args->recipients.size(), 2u);
  EXPECT_EQ(args->recipients[1].bytes()[31], 2);
  EXPECT_EQ(args->amounts, std::vector<std::uint64_t>{250000000});

  auto empty = convert_pay_coins({}, {});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->recipients.empty() && empty->amounts.empty());

  // "0x1x" has the prefix but a digit that is not hex, and one bad entry fails the whole call even
  // though the first is good.
  const std::vector<std::string> second_bad = {"0x1", "0x1x", "also bad"};
  auto bad = convert_pay_coins(second_bad, amounts);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), kAddressError);
}

TEST(ConvertTransferObjects, RecipientBeforeIds) {
  // The second id is bad in both calls below, so its error appears only once the recipient is
  // valid.
  const std::vector<std::string> ids = {"0x1", "abc"};
  // Both malformed: the recipient's error wins.
  auto both = convert_transfer_objects("bad", ids);
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().message(), kAddressError);
  auto second = convert_transfer_objects("0x3", ids);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message(), kPrefixMissing);
  // An empty id list is accepted as long as the recipient parses.
  auto none = convert_transfer_objects("0x3", {});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->object_ids.empty());
  EXPECT_EQ(none->recipient.bytes()[31], 3);
}

TEST(ConvertStakes, AbsentAmountStaysAbsentAndZeroIsPresent) {
  // No amount and an amount of zero must stay distinct: nullopt gives an empty optional, 0.0 gives
  // an optional that holds 0. Merging the two would lose the difference between leaving the amount
  // out and asking for none.
  auto whole = convert_add_stake("0x5", std::nullopt);
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->amount.has_value());
  auto zero = convert_add_stake("0x5", 0.0);
  ASSERT_TRUE(zero.ok());
  EXPECT_EQ(zero->amount, std::optional<std::uint64_t>(0));
  auto model = convert_add_stake_to_model("0x6", 5.0);
  ASSERT_TRUE(model.ok());
  EXPECT_EQ(model->amount, std::optional<std::uint64_t>(5000000000ULL));
  EXPECT_EQ(model->model_id.bytes()[31], 6);
  // Dereferences the result without a check, relying on "0x6" having just parsed above.
  EXPECT_FALSE(convert_add_stake_to_model("0x6", std::nullopt)->amount.has_value());

  auto bad_validator = convert_add_stake("", 1.0);
  ASSERT_FALSE(bad_validator.ok());
  EXPECT_EQ(bad_validator.error().message(), kAddressError);
  // A model is named by an object id and a validator by an address, so a bad one fails with the
  // object id text here and with the address text above.
  auto bad_model = convert_add_stake_to_model("6", 1.0);
  ASSERT_FALSE(bad_model.ok());
  EXPECT_EQ(bad_model.error().message(), kPrefixMissing);
}

}  // namespace
}  // namespace veln::py
