// The README's sections are read by hand: they hold only paragraphs, "-" lists,
// fenced code and pipe tables with code spans, which take a few lines to take apart, where a
// Markdown library would add a dependency to the build for that alone.
#include "kovane/packaging/markdown_section.hpp"

#include <stdexcept>

#include "kovane/util/text.hpp"

namespace kovane::packaging {
namespace {

// The lines are views into `text`, which must outlive them. A final newline adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool isHeading(std::string_view line) { return line.starts_with('#'); }

bool isFence(std::string_view line) { return line.starts_with("```"); }

// Drops the marks whatever their number, so "# Files" and "### Files" both match "Files".
std::string_view headingText(std::string_view line) {
  while (line.starts_with('#')) line.remove_prefix(1);
  return util::trimSpace(line);
}

bool isTableRow(std::string_view line) { return line.starts_with('|'); }

bool isDelimiterRow(std::string_view line) {
  return line.find_first_not_of("|-: \t") == std::string_view::npos;
}

// The blank after the mark is required, so a paragraph that opens with "**bold**" is not taken for
// a list item.
bool isListItem(std::string_view line) { return line.starts_with("- ") || line.starts_with("* "); }

}  // namespace

// For example, "| a \| b | `x|y` |" gives "a | b" and "`x|y`".
std::vector<std::string> tableCells(std::string_view row) {
  row = util::trimSpace(row);
  if (row.starts_with('|')) row.remove_prefix(1);
  // The outer bars go first, or they would add empty cells at both ends; an escaped bar at the end
  // is content and stays.
  if (row.ends_with('|') && !row.ends_with("\\|")) row.remove_suffix(1);
  std::vector<std::string> cells;
  std::string cell;
  bool inCode = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    char c = row[i];
    // Tested before the code span state, so an escaped bar loses its backslash inside code too.
    if (c == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (c == '|' && !inCode) {
      cells.emplace_back(util::trimSpace(cell));
      cell.clear();
    } else {
      if (c == '`') inCode = !inCode;
      cell += c;
    }
  }
  // The last cell has no bar left to close it; an empty row thus gives one empty cell.
  cells.emplace_back(util::trimSpace(cell));
  return cells;
}

std::vector<MarkdownBlock> markdownSection(std::string_view document, std::string_view heading) {
  std::vector<std::string_view> lines = linesOf(document);
  std::size_t at = 0;
  // The search stops at a heading only outside a fence, so this is false again when the second
  // loop starts.
  bool inFence = false;
  for (; at < lines.size(); ++at) {
    if (isFence(lines[at])) inFence = !inFence;
    if (!inFence && isHeading(lines[at]) && headingText(lines[at]) == heading) break;
  }
  if (at == lines.size()) throw std::runtime_error("no section \"" + std::string(heading) + "\"");

  std::vector<MarkdownBlock> blocks;
  bool open = false;  // whether the last block takes the next text line
  for (++at; at < lines.size(); ++at) {
    std::string_view line = lines[at];
    // Comes before the other tests, so that "#", "|" and blank lines inside code are kept as they
    // are.
    if (inFence) {
      if (isFence(line)) {
        inFence = false;
        open = false;
      } else {
        // The opening fence has already added the Code block that back() refers to.
        blocks.back().text += std::string(line) + "\n";
      }
    } else if (isHeading(line)) {
      break;
    } else if (isFence(line)) {
      blocks.push_back({.kind = MarkdownBlock::Kind::Code});
      inFence = true;
    } else if (util::isBlank(line)) {
      open = false;
    } else if (isTableRow(line)) {
      if (!open || blocks.back().kind != MarkdownBlock::Kind::Table)
        blocks.push_back({.kind = MarkdownBlock::Kind::Table});
      // A delimiter row adds no cells but keeps the table open for the rows after it.
      if (!isDelimiterRow(line)) blocks.back().rows.push_back(tableCells(line));
      open = true;
    } else if (isListItem(line)) {
      blocks.push_back(
          {.kind = MarkdownBlock::Kind::ListItem, .text = std::string(util::trimSpace(line.substr(2)))});
      open = true;
    } else if (open && blocks.back().kind != MarkdownBlock::Kind::Table) {
      blocks.back().text += " " + std::string(util::trimSpace(line));
    } else {
      blocks.push_back({.kind = MarkdownBlock::Kind::Paragraph, .text = std::string(util::trimSpace(line))});
      open = true;
    }
  }
  return blocks;
}

}  // namespace kovane::packaging
