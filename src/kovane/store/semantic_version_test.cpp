/*
 * Checks how version texts are parsed, written back and ordered, with tables of texts run through
 * the public functions. Versions are made by parsing and not by filling the struct, so the
 * ordering tests rely on the parser too. Those tests dereference the parse result unchecked, so a
 * text added to their tables must be a valid version.
 */
#include "kovane/store/semantic_version.hpp"

#include <gtest/gtest.h>

namespace kovane::store {
namespace {

TEST(SemanticVersion, ReadsVersionsAndWritesTheirCanonicalText) {
  struct Case {
    std::string text;
    std::string canonical;
  };
  // Leading zeros vanish from the three numbers, which are read as integers, but stay in the build
  // part "007", which is kept as text. The last row is 2^64 - 1, the largest value a field holds.
  const Case cases[] = {
      {"7.0.0", "7.0.0"},
      {"v7.0.0", "7.0.0"},
      {"7.1", "7.1.0"},
      {"v7.1", "7.1.0"},
      {"7", "7.0.0"},
      {"07.01.00", "7.1.0"},
      {"7.1.0-B1", "7.1.0-B1"},
      {"7.1-B1", "7.1.0-B1"},
      {"7-rc.1", "7.0.0-rc.1"},
      {"7.1.0-SNAPSHOT.1", "7.1.0-SNAPSHOT.1"},
      {"1.0.0-alpha-beta.--", "1.0.0-alpha-beta.--"},
      {"1.0.0+build.5", "1.0.0+build.5"},
      {"1.0.0-rc.1+build-5.x", "1.0.0-rc.1+build-5.x"},
      {"1.2+007", "1.2.0+007"},
      {"18446744073709551615.0.0", "18446744073709551615.0.0"},
  };
  for (const auto& c : cases) {
    const auto version = parseSemanticVersion(c.text);
    // An assertion and not an expectation, because the next line dereferences the result.
    ASSERT_TRUE(version) << c.text;
    EXPECT_EQ(canonicalText(*version), c.canonical) << c.text;
  }
}

TEST(SemanticVersion, RefusesTextsThatAreNoVersion) {
  // The explicit length 6 keeps the NUL inside the string; without it the text would end there and
  // read as the valid "7.0". The last row is 2^64, one more than a field holds.
  const std::string texts[] = {
      "",
      "v",
      "V7.0.0",
      "latest",
      " 7.0.0",
      "7.0.0 ",
      "7.0.0\n",
      "7.",
      ".7",
      "7..0",
      "7.0.0.0",
      "7.0.0-",
      "7.0.0+",
      "7.0.0-a..b",
      "7.0.0-a.",
      "7.0.0+a..b",
      "7.0.0-a_b",
      "7.0.0+a+b",
      "vv7.0.0",
      "-7.0.0",
      "7.0.0beta",
      "7.x.0",
      "7.0.0-béta",
      std::string("7.0\0.0", 6),
      "18446744073709551616.0.0",
  };
  for (const auto& text : texts) EXPECT_FALSE(parseSemanticVersion(text)) << text;
}

TEST(SemanticVersion, OrdersByPrecedence) {
  // Each version ranks strictly above the one before it.
  const std::string ascending[] = {
      "1.0.0-0",          "1.0.0-2",        "1.0.0-10",     "1.0.0-99999999999999999999",
      "1.0.0-A",          "1.0.0-a",        "1.0.0-alpha",  "1.0.0-alpha.1",
      "1.0.0-alpha.beta", "1.0.0-beta",     "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1",       "1.0.0",          "1.0.1",        "1.2.0",
      "1.10.0",           "2.0.0-SNAPSHOT", "2.0.0",        "10.0.0",
  };
  // Compares all 190 pairs of the 20 texts, not only neighbours, and in both directions, so an
  // order that is not transitive or not symmetric shows up.
  for (std::size_t low = 0; low < std::size(ascending); ++low) {
    for (std::size_t high = low + 1; high < std::size(ascending); ++high) {
      const auto left = *parseSemanticVersion(ascending[low]);
      const auto right = *parseSemanticVersion(ascending[high]);
      EXPECT_TRUE(comparePrecedence(left, right) < 0) << ascending[low] << " < " << ascending[high];
      EXPECT_TRUE(comparePrecedence(right, left) > 0) << ascending[high] << " > " << ascending[low];
    }
  }
}

TEST(SemanticVersion, IgnoresTheBuildPartAndTheSpelling) {
  // "01" and "1" are equivalent because numeric identifiers are compared without their leading
  // zeros.
  const std::pair<std::string, std::string> equivalent[] = {
      {"7.1", "7.1.0"},        {"v7.1.0", "7.1.0"},  {"1.0.0+a", "1.0.0+b"}, {"1.0.0-rc.1+x", "1.0.0-rc.1"},
      {"1.0.0-01", "1.0.0-1"}, {"7", "7.0.0+build"},
  };
  for (const auto& [left, right] : equivalent) {
    EXPECT_TRUE(comparePrecedence(*parseSemanticVersion(left), *parseSemanticVersion(right)) == 0)
        << left << " == " << right;
  }
}

}  // namespace
}  // namespace kovane::store
