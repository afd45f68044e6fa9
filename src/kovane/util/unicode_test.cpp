/*
 * Checks the character properties on samples from several scripts, through containsIgnoringCase
 * for folding and directly for printability and white space.
 */
#include "kovane/util/unicode.hpp"

#include <gtest/gtest.h>

namespace kovane::util {
namespace {

TEST(Unicode, SimpleCaseFoldingMatchesLettersOfAnyScript) {
  struct Case {
    std::string text;
    std::string part;
    bool contained;
  };
  // Either side may hold the capital, since both are folded. The last case shows that a broken
  // byte neither stops the folding of the B after it nor fails to match itself; its literals are
  // split because b would be read as a hex digit of \xff.
  const std::vector<Case> cases = {
      {"Ärger", "ä", true},
      {"été", "É", true},
      {"ΣΟΦΙΑ", "σοφια", true},
      {"σοφός", "ΣΟΦΌΣ", true},      // final sigma folds to sigma
      {"Straße", "STRASSE", false},  // simple folding keeps ß one letter
      {"STRAẞE", "straße", true},
      {"Kelvin", "\u212a", true},  // the Kelvin sign folds to k
      {"ЖУК", "жук", true},
      {"Ꭰ", "ꭰ", true},  // Cherokee folds to upper case
      {"abc", "", true},
      {"abc", "x", false},
      {"a\xff"
       "b",
       "\xff"
       "B",
       true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(containsIgnoringCase(c.text, c.part), c.contained) << c.text << " " << c.part;
}

TEST(Unicode, PrintableAndWhiteSpace) {
  for (char32_t printable : {U' ', U'a', U'ä', U'中', U'\u0301', U'€', U'\U0001F600'}) {
    EXPECT_TRUE(isPrintable(printable)) << static_cast<unsigned>(printable);
  }
  // Besides controls and invisible characters, this takes in a private-use code point, U+E000, and
  // an unassigned one, U+0378.
  for (char32_t hidden : {U'\t', U'\x7f', U'\u0085', U'\u00a0', U'\u00ad', U'\u200b', U'\u2028', U'\ufeff',
                          U'\ue000', U'\u0378'}) {
    EXPECT_FALSE(isPrintable(hidden)) << static_cast<unsigned>(hidden);
  }
  // The two properties are independent: U+00A0 is unprintable and white space, U+200B unprintable
  // but not white space.
  EXPECT_TRUE(isWhiteSpace(U'\u00a0'));
  EXPECT_TRUE(isWhiteSpace(U'\u2003'));
  EXPECT_FALSE(isWhiteSpace(U'\u200b'));
}

}  // namespace
}  // namespace kovane::util
