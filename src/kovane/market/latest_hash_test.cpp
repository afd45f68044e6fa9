/*
 * Checks the support test and the choice of a tag through tables of cases, and the warnings
 * through the captured error text. Cases run in a loop, with a description attached to each
 * comparison so that a failure names its case.
 */
#include "kovane/market/latest_hash.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::market {
namespace {

TEST(IsSupports7, AcceptsSevenOrLaterButNoPreReleaseOfSeven) {
  struct Case {
    std::vector<std::string> versions;
    bool supports;
  };
  // "8.0.0-beta" passes because a pre-release ranks just below its own release, which still puts
  // it above 7.0.0, while "7.0.0-rc.1" falls below the limit. Build metadata does not affect the
  // rank.
  const Case cases[] = {
      {{}, false},         {{"7.0.0"}, true},       {{"7"}, true},
      {{"v7.1"}, true},    {{"8.0.0-beta"}, true},  {{"7.0.0+build.5"}, true},
      {{"6.15.0"}, false}, {{"7.0.0-rc.1"}, false}, {{"6.15.0", "7.3.2"}, true},
  };
  for (const Case& c : cases) {
    // A new context for each case keeps the error text of one from showing up in the next.
    testing::TestContext test;
    EXPECT_EQ(isSupports7(test.context(), c.versions), c.supports) << ::testing::PrintToString(c.versions);
    EXPECT_EQ(test.terminal.err(), "");
  }
}

TEST(IsSupports7, WarnsAboutEachTextThatIsNoVersionAndGoesOn) {
  testing::TestContext test;
  // The valid text comes last, so both bad ones are met before the search stops.
  EXPECT_TRUE(isSupports7(test.context(), {"7.x", "", "7.0.1"}));
  EXPECT_EQ(test.terminal.err(),
            "Could not parse version '7.x' Invalid Semantic Version\n"
            "Could not parse version '' Invalid Semantic Version\n");
}

TEST(FindLatestHash, ChoosesTheNewestVersionThatSupportsSeven) {
  struct Case {
    const char* name;
    std::vector<StarterVersion> versions;
    std::string hash;
  };
  // Each version lists its supported servers, then the tag, then its own number, in the order
  // StarterVersion declares them.
  const Case cases[] = {
      {"empty", {}, ""},
      {"newest first", {{{"7.0.0"}, "b", "1.2.0"}, {{"7.0.0"}, "a", "1.0.0"}}, "b"},
      {"newest last", {{{"7.0.0"}, "a", "1.0.0"}, {{"7.0.0"}, "b", "1.2.0"}}, "b"},
      {"newer without 7", {{{"7.0.0"}, "a", "1.0.0"}, {{"6.15.0"}, "b", "2.0.0"}}, "a"},
      {"none supports 7", {{{"6.15.0"}, "a", "1.0.0"}, {{"7.0.0-rc.1"}, "b", "2.0.0"}}, ""},
      {"equal numbers keep the first", {{{"7.0.0"}, "a", "1.0.0"}, {{"7.1.0"}, "b", "1.0.0+other"}}, "a"},
      {"pre-release ranks below", {{{"7.0.0"}, "a", "1.0.0"}, {{"7.0.0"}, "b", "1.0.0-rc.1"}}, "a"},
      {"unparsable number counts until a parsable one is chosen",
       {{{"7.0.0"}, "a", "latest"}, {{"7.0.0"}, "b", "0.1.0"}, {{"7.0.0"}, "c", "later"}},
       "b"},
      {"unparsable numbers replace each other", {{{"7.0.0"}, "a", "x"}, {{"7.0.0"}, "b", "y"}}, "b"},
  };
  for (const Case& c : cases) {
    testing::TestContext test;
    EXPECT_EQ(findLatestHash(test.context(), c.versions), c.hash) << c.name;
  }
}

TEST(FindLatestHash, WarnsAboutANumberThatIsNoVersion) {
  testing::TestContext test;
  // The only entry is still chosen although its number cannot be parsed.
  EXPECT_EQ(findLatestHash(test.context(), {{{"7.0.0"}, "a", "one"}}), "a");
  EXPECT_EQ(test.terminal.err(), "Could not parse version number: one Invalid Semantic Version\n");
}

}  // namespace
}  // namespace kovane::market
