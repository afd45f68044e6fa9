#include "kovane/util/text.hpp"

#include <gtest/gtest.h>

namespace kovane::util {
namespace {

TEST(TrimSpace, RemovesWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(TrimSpace(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimSpace("\v\f"), "");
  EXPECT_EQ(TrimSpace(""), "");
  EXPECT_TRUE(IsBlank(" \t"));
  EXPECT_FALSE(IsBlank(" x "));
}

TEST(SplitAll, KeepsEmptyPiecesAtEveryPosition) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(SplitAll("a:b:c", ':'), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(SplitAll("a::", ':'), (Pieces{"a", "", ""}));
  EXPECT_EQ(SplitAll(":", ':'), (Pieces{"", ""}));
  EXPECT_EQ(SplitAll("abc", ':'), (Pieces{"abc"}));
  EXPECT_EQ(SplitAll("", ':'), (Pieces{""}));
}

}  // namespace
}  // namespace kovane::util
