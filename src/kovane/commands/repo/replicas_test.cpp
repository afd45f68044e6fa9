/*
 * Checks which texts count as a replica number, how refused ones are asked for again, and the
 * shape of the settings body. The parser and the validator are called directly, then
 * ensureReplicasNumberArg is run with a bad argument and typed answers to show them working
 * together.
 */
#include "kovane/commands/repo/replicas.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::commands::repo {
namespace {

// 4294967299 is 2^32 + 3, which would pass as 3 if the count wrapped at 32 bits. The 23 digit
// number does the same job for 64 bits.
TEST(ReplicaCount, IsAWholeNumberFromOneTo99) {
  struct {
    const char* text;
    std::optional<int> count;
  } cases[] = {
      {"1", 1},
      {"99", 99},
      {"+3", 3},
      {"007", 7},
      {"0", std::nullopt},
      {"100", std::nullopt},
      {"-3", std::nullopt},
      {"2.5", std::nullopt},
      {"abc", std::nullopt},
      {" 3", std::nullopt},
      {"3 ", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"4294967299", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseReplicaCount(c.text), c.count) << '"' << c.text << '"';
}

TEST(ReplicaCount, ReasksQuotingTheRefusedValue) {
  EXPECT_EQ(assessReplicas("", 0), "Enter number of replicas (1-99): ");
  EXPECT_EQ(assessReplicas("", 1), "Number of replicas can not be empty: ");
  EXPECT_EQ(assessReplicas(" ", 0), "Not a valid number of replicas ' '. Use whole numbers from 1 to 99: ");
  EXPECT_EQ(assessReplicas("100", 1),
            "Not a valid number of replicas '100'. Use whole numbers from 1 to 99: ");
  EXPECT_EQ(assessReplicas("42", 0), "");

  testing::TestContext test;
  test.terminal.setInput("abc\n+3\n");
  // The argument "0" and the typed "abc" are both refused and quoted, then "+3" is accepted and
  // returned as 3.
  EXPECT_EQ(ensureReplicasNumberArg(test.context(), {.replicas = "0"}), 3);
  EXPECT_EQ(test.terminal.err(),
            "Not a valid number of replicas '0'. Use whole numbers from 1 to 99: "
            "Not a valid number of replicas 'abc'. Use whole numbers from 1 to 99: ");
}

// The count appears without quotes, as a JSON number.
TEST(ReplicasBody, HoldsTheCountAsAnInteger) {
  EXPECT_EQ(replicasBody(3).dump(), R"({"settings":{"index":{"number_of_replicas":3}}})");
}

}  // namespace
}  // namespace kovane::commands::repo
