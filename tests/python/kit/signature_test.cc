// The text-signature parser that gives every method its name, kind and parameters. It runs at
// compile time, so most checks are static; the table test reads the same results at run time.
#include "python/kit/signature.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace veln::py {
namespace {

// A constexpr variable forces the parser to run during compilation, so a wrong result stops the
// build before a test is run.
constexpr Signature kStatic = ParseSignature("generate()");
static_assert(kStatic.name == "generate" && !kStatic.instance && kStatic.count == 0);

constexpr Signature kSelfOnly = ParseSignature("address($self)");
// "$self" marks an instance method and is not counted as a parameter.
static_assert(kSelfOnly.name == "address" && kSelfOnly.instance && kSelfOnly.count == 0);

constexpr Signature kConstructor = ParseSignature(
    "VelnClient(rpc_url=None, *, chain=None, scoring_url=None, admin_url=None, faucet_url=None)");
// The bare "*" is not counted either: it leaves five parameters, and only rpc_url, in front of it,
// is positional.
static_assert(!kConstructor.instance && kConstructor.count == 5 && kConstructor.positional == 1);
static_assert(kConstructor.parameters[1].name == "chain");
static_assert(kConstructor.parameters[1].keyword_only);
static_assert(!kConstructor.parameters[0].keyword_only && !kConstructor.parameters[0].required);

// What is compared for each parameter: a default value makes it not required, and a place after
// "*" makes it keyword-only.
struct Expected {
  std::string_view name;
  bool required;
  bool keyword_only;
};

struct Case {
  // Only a label for the failure trace; the text that is parsed is passed to ParseSignature
  // separately, so the two may differ.
  std::string_view text;
  Signature signature;
  bool instance;
  // Counts the parameters before "*", with or without defaults, and leaves out "$self".
  std::size_t positional;
  std::vector<Expected> parameters;
};

TEST(SignatureTest, ParametersOfEveryShape) {
  // The last row shows that the two flags are independent: after "*", d has no default and is
  // required although c before it is optional. Its positional count is 2, for a and b, out of four
  // parameters.
  const std::vector<Case> cases = {
      {"to_veln(shannons)", ParseSignature("to_veln(shannons)"), false, 1,
       {{"shannons", true, false}}},
      {"get_epoch($self, epoch=None)", ParseSignature("get_epoch($self, epoch=None)"), true, 1,
       {{"epoch", false, false}}},
      {"list_targets", ParseSignature("list_targets($self, status=None, claimable=False, "
                                      "epoch=None, limit=None, read_mask=None)"),
       true, 5,
       {{"status", false, false},
        {"claimable", false, false},
        {"epoch", false, false},
        {"limit", false, false},
        {"read_mask", false, false}}},
      {"score", ParseSignature("score($self, data_url, models, target_embedding, data=None, "
                               "data_checksum=None, data_size=None, seed=0)"),
       true, 7,
       {{"data_url", true, false},
        {"models", true, false},
        {"target_embedding", true, false},
        {"data", false, false},
        {"data_checksum", false, false},
        {"data_size", false, false},
        {"seed", false, false}}},
      {"keyword-only without default", ParseSignature("bind(a, b=None, *, c=None, d)"), false, 2,
       {{"a", true, false}, {"b", false, false}, {"c", false, true}, {"d", true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.signature.instance, c.instance);
    EXPECT_EQ(c.signature.positional, c.positional);
    // An ASSERT, because the loop below indexes the parsed parameters by the expected count.
    ASSERT_EQ(c.signature.count, c.parameters.size());
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
      EXPECT_EQ(c.signature.parameters[i].name, c.parameters[i].name);
      EXPECT_EQ(c.signature.parameters[i].required, c.parameters[i].required);
      EXPECT_EQ(c.signature.parameters[i].keyword_only, c.parameters[i].keyword_only);
    }
  }
}

}  // namespace
}  // namespace veln::py
