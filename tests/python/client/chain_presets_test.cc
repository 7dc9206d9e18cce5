// The constructor's URL rules: each preset's URLs, the caller's URLs without one, and the
// refusals with their texts, in the order the rules check them.
#include "python/client/chain_presets.h"

#include <gtest/gtest.h>

namespace veln::py {
namespace {

// Fixed endpoints passed in by the tests, so the rules can be checked with and without testnet
// settings whatever the build options are.
constexpr TestnetEndpoints kTestnet{"https://node.test", "https://faucet.test"};
constexpr TestnetEndpoints kNoTestnet{};

// kTestnet is supplied on purpose: without a chain, none of its URLs may fill a gap, and what the
// caller left out stays nullopt.
TEST(ChainPresets, WithoutChainTheCallersUrlsAreTakenUnchecked) {
  // ClientUrls lists rpc, scoring, admin and faucet in that order. The extra parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ChooseUrls({.rpc_url = "not a url"}, kTestnet).value(),
            (ClientUrls{"not a url", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(ChooseUrls({.rpc_url = "n", .scoring_url = "s", .admin_url = "a", .faucet_url = "f"},
                       kTestnet)
                .value(),
            (ClientUrls{"n", "s", "a", "f"}));
}

// Uses kNoTestnet to show that localnet does not depend on the testnet settings. A scoring or
// admin URL from the caller replaces that one default and leaves the other three.
TEST(ChainPresets, Localnet) {
  EXPECT_EQ(ChooseUrls({.chain = "localnet"}, kNoTestnet).value(),
            (ClientUrls{"http://127.0.0.1:9000", "http://127.0.0.1:9124", "http://127.0.0.1:9125",
                        "http://127.0.0.1:9123"}));
  EXPECT_EQ(ChooseUrls({.chain = "localnet", .scoring_url = "http://s"}, kNoTestnet).value(),
            (ClientUrls{"http://127.0.0.1:9000", "http://s", "http://127.0.0.1:9125",
                        "http://127.0.0.1:9123"}));
  EXPECT_EQ(ChooseUrls({.chain = "localnet", .admin_url = "http://a"}, kNoTestnet)->admin_url,
            "http://a");
}

TEST(ChainPresets, TestnetDropsTheAdminUrlAndKeepsTheCallersScoring) {
  // The admin URL is dropped without an error, and scoring stays empty because the testnet preset
  // has none of its own.
  EXPECT_EQ(ChooseUrls({.chain = "testnet", .admin_url = "http://a"}, kTestnet).value(),
            (ClientUrls{"https://node.test", std::nullopt, std::nullopt, "https://faucet.test"}));
  EXPECT_EQ(ChooseUrls({.chain = "testnet", .scoring_url = "http://s"}, kTestnet)->scoring_url,
            "http://s");
}

TEST(ChainPresets, Refusals) {
  const std::string kLocal = "Cannot provide rpc_url or faucet_url when chain=\"localnet\"";
  const std::string kTest = "Cannot provide rpc_url or faucet_url when chain=\"testnet\"";
  // The designated initializers must follow the declaration order of ConstructorUrls, hence chain
  // after rpc_url and before the others. The cases also fix the order of the rules: an unknown
  // chain together with rpc_url reports the chain, and an empty chain counts as given, not as
  // absent.
  const struct {
    ConstructorUrls given;
    std::string text;
  } kCases[] = {
      {{}, "Either rpc_url or chain must be provided"},
      {{.scoring_url = "s"}, "Either rpc_url or chain must be provided"},
      {{.rpc_url = "r", .chain = "localnet"}, kLocal},
      {{.chain = "localnet", .faucet_url = "f"}, kLocal},
      {{.rpc_url = "r", .chain = "testnet"}, kTest},
      {{.chain = "testnet", .faucet_url = "f"}, kTest},
      {{.chain = "Localnet"}, "Unknown chain \"Localnet\". Supported: \"testnet\", \"localnet\""},
      {{.chain = ""}, "Unknown chain \"\". Supported: \"testnet\", \"localnet\""},
      {{.rpc_url = "r", .chain = "main"}, "Unknown chain \"main\". Supported: \"testnet\", \"localnet\""},
  };
  for (const auto& c : kCases) {
    // With complete testnet endpoints, a refusal cannot come from missing build settings.
    const auto urls = ChooseUrls(c.given, kTestnet);
    ASSERT_FALSE(urls.ok()) << c.text;
    EXPECT_EQ(urls.error().message(), c.text);
  }
}

TEST(ChainPresets, TestnetWithoutBuildSettingsSaysSo) {
  const auto urls = ChooseUrls({.chain = "testnet"}, kNoTestnet);
  ASSERT_FALSE(urls.ok());
  EXPECT_EQ(urls.error().message(),
            "chain=\"testnet\" is not available in this build: it was built without the testnet "
            "URLs (the build options testnet_rpc_url and testnet_faucet_url)");
  // The argument rules come first.
  EXPECT_EQ(ChooseUrls({.rpc_url = "r", .chain = "testnet"}, kNoTestnet).error().message(),
            "Cannot provide rpc_url or faucet_url when chain=\"testnet\"");
}

// Holds only while both testnet build options are left empty; a build that sets either one fails
// this test.
TEST(ChainPresets, ThisBuildHasNoTestnetEndpoints) {
  // The default build options are empty.
  EXPECT_TRUE(BuiltInTestnet().rpc_url.empty());
  EXPECT_TRUE(BuiltInTestnet().faucet_url.empty());
}

}  // namespace
}  // namespace veln::py
