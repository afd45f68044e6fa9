#include "kovane/prompt/prompt_screen.hpp"

namespace kovane::prompt {
namespace {

// Rows that one line of `columns` characters fills; an empty line still has its row.
int rowsOfLine(int columns, int width) {
  if (width <= 0 || columns <= width) return 1;
  return (columns + width - 1) / width;
}

}  // namespace

int PromptScreen::rowsSpanned(std::string_view text, int width) {
  int rows = 0;
  int columns = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    auto byte = static_cast<unsigned char>(text[index]);
    if (byte == '\x1b' && index + 1 < text.size() && text[index + 1] == '[') {
      // A control sequence ends with its first byte from '@' to '~'.
      index += 2;
      while (index < text.size() && (text[index] < '@' || text[index] > '~')) ++index;
      continue;
    }
    if (byte == '\n') {
      rows += rowsOfLine(columns, width);
      columns = 0;
    } else if ((byte & 0xC0) != 0x80) {
      ++columns;
    }
  }
  return rows + rowsOfLine(columns, width);
}

std::string PromptScreen::eraseRows(int rows) {
  std::string codes = "\r";
  if (rows > 1) codes += "\x1b[" + std::to_string(rows - 1) + "A";
  return codes + "\x1b[J";
}

void PromptScreen::replace(std::string_view shown, std::string_view text) {
  std::string output;
  if (!shown.empty()) output = eraseRows(rowsSpanned(shown, terminal_.width(terminal::Stream::Out)));
  output.append(text);
  terminal_.write(terminal::Stream::Out, output);
}

void PromptScreen::draw(std::string_view question) {
  replace(question_, question);
  question_ = question;
}

void PromptScreen::showError(std::string_view errorLine) {
  replace(error_ + question_, errorLine);
  error_ = errorLine;
  question_.clear();
}

void PromptScreen::finish(std::string_view answered) {
  replace(question_, answered);
  error_.clear();
  question_.clear();
}

void PromptScreen::abandon() {
  terminal_.write(terminal::Stream::Out, "\n");
  error_.clear();
  question_.clear();
}

}  // namespace kovane::prompt
