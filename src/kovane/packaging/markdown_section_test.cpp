/*
 * Checks the splitting of single table rows and then the reading of whole sections from one sample
 * document. The sample puts blocks of different kinds next to each other, so the tests show where
 * one block ends and the next begins.
 */
#include "kovane/packaging/markdown_section.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kovane::packaging {
namespace {

using Kind = MarkdownBlock::Kind;

// The cases include an empty cell between two pipes, which is kept, and an indented row without a
// closing pipe.
TEST(TableCells, SplitsAtPipesOutsideCodeSpansAndEscapes) {
  struct Case {
    std::string row;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {"| `A` | text |", {"`A`", "text"}},
      {"|a||b|", {"a", "", "b"}},
      {"| `a|b` | c |", {"`a|b`", "c"}},
      {"| a \\| b | c |", {"a | b", "c"}},
      {"  | no closing pipe | x", {"no closing pipe", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tableCells(c.row), c.cells) << c.row;
}

// The list follows the table without a blank line, so the list item itself has to end the table.
// The fenced "# not a heading" would cut the section short if it were read as a heading.
constexpr const char* document = R"(# Tool

Intro line one
and two.

## Files

Everything lives below `~/.tool`
(the home folder):

| Path | What it is |
|---|---|
| `~/.tool/a` | first |
| `~/.tool/b` | second |
- an item
  continued
- another item

```sh
# not a heading
run --it
```

After the code.

## Next

| Other | table |
)";

TEST(MarkdownSection, TakesTheBlocksUpToTheNextHeading) {
  std::vector<MarkdownBlock> blocks = markdownSection(document, "Files");
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(blocks[0].kind, Kind::Paragraph);
  EXPECT_EQ(blocks[0].text, "Everything lives below `~/.tool` (the home folder):");
  EXPECT_EQ(blocks[1].kind, Kind::Table);
  EXPECT_EQ(blocks[1].rows,
            (std::vector<std::vector<std::string>>{
                {"Path", "What it is"}, {"`~/.tool/a`", "first"}, {"`~/.tool/b`", "second"}}));
  EXPECT_EQ(blocks[2].kind, Kind::ListItem);
  // The indented second line is trimmed and joined with one blank.
  EXPECT_EQ(blocks[2].text, "an item continued");
  EXPECT_EQ(blocks[3].text, "another item");
  EXPECT_EQ(blocks[4].kind, Kind::Code);
  EXPECT_EQ(blocks[4].text, "# not a heading\nrun --it\n");
  EXPECT_EQ(blocks[5].kind, Kind::Paragraph);
  EXPECT_EQ(blocks[5].text, "After the code.");
}

// "Tool" has one "#" and "Next" has two, and "Next" runs to the end of the document with no
// heading after it.
TEST(MarkdownSection, FindsHeadingsOfAnyLevelButNotInsideCode) {
  EXPECT_EQ(markdownSection(document, "Tool").front().text, "Intro line one and two.");
  EXPECT_EQ(markdownSection(document, "Next").front().rows.front(),
            (std::vector<std::string>{"Other", "table"}));
  EXPECT_THROW(markdownSection(document, "not a heading"), std::runtime_error);
  EXPECT_THROW(markdownSection(document, "Environment variables"), std::runtime_error);
}

}  // namespace
}  // namespace kovane::packaging
