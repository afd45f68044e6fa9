#include "kovane/util/text.hpp"

#include <gtest/gtest.h>

namespace kovane::util {
namespace {

TEST(TrimSpace, RemovesWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const std::vector<Case> cases = {
      {" \t a b \r\n", "a b"},
      {"\v\f", ""},
      {"", ""},
      {"\u00a0\u2003x\u00a0y\u3000\u2029", "x\u00a0y"},  // no-break, em, ideographic, paragraph
      {"\u0085\u1680\u202f\u205f", ""},
      {"\u200bx\ufeff", "\u200bx\ufeff"},  // zero-width space and BOM are not white space
      {" \xa0 ", "\xa0"},                  // a lone byte that is not UTF-8 is content
      {" ä ", "ä"},
  };
  for (const Case& c : cases) EXPECT_EQ(trimSpace(c.text), c.trimmed) << c.text;
  EXPECT_TRUE(isBlank(" \t\u00a0"));
  EXPECT_FALSE(isBlank(" x "));
}

TEST(SplitAll, KeepsEmptyPiecesAtEveryPosition) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(splitAll("a:b:c", ':'), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(splitAll("a::", ':'), (Pieces{"a", "", ""}));
  EXPECT_EQ(splitAll(":", ':'), (Pieces{"", ""}));
  EXPECT_EQ(splitAll("abc", ':'), (Pieces{"abc"}));
  EXPECT_EQ(splitAll("", ':'), (Pieces{""}));
}

}  // namespace
}  // namespace kovane::util
