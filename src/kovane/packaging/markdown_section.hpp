#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovane::packaging {

// One block of a Markdown section: a paragraph, a list item, a pipe table or fenced code.
struct MarkdownBlock {
  enum class Kind { Paragraph, ListItem, Table, Code };

  Kind kind = Kind::Paragraph;
  // A paragraph's or list item's text, its lines joined by blanks; fenced code
  // line by line, each line ended.
  std::string text{};
  // A table's rows, the header row first, each cell trimmed; the delimiter row is left out.
  std::vector<std::vector<std::string>> rows{};
};

// The blocks between the heading whose text is `heading` ("Environment variables"
// for "## Environment variables") and the next heading; a "#" line inside fenced
// code is no heading. Throws std::runtime_error
// when the document has no such heading.
std::vector<MarkdownBlock> markdownSection(std::string_view document, std::string_view heading);

// The cells of one pipe-table row, trimmed; a "|" inside a code span or after a
// backslash belongs to its cell.
std::vector<std::string> tableCells(std::string_view row);

}  // namespace kovane::packaging
