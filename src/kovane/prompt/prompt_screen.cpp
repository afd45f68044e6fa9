#include "kovane/prompt/prompt_screen.hpp"

#include "kovane/terminal/text_columns.hpp"
#include "kovane/util/utf8.hpp"

namespace kovane::prompt {

int PromptScreen::rowsSpanned(std::string_view text, int width) {
  int rows = 0;
  int column = 0;
  std::size_t index = 0;
  while (index < text.size()) {
    auto byte = static_cast<unsigned char>(text[index]);
    if (byte == '\x1b' && index + 1 < text.size() && text[index + 1] == '[') {
      // A control sequence ends with its first byte from '@' to '~'.
      index += 2;
      while (index < text.size() && (text[index] < '@' || text[index] > '~')) ++index;
      ++index;
      continue;
    }
    if (byte == '\n') {
      ++rows;
      column = 0;
      ++index;
      continue;
    }
    unsigned code = byte;
    std::size_t length = byte < 0x80 ? 1 : util::utf8SequenceLength(text, index, code);
    int columns = length == 0 ? 1 : terminal::characterColumns(code);
    index += length == 0 ? 1 : length;
    // A character that does not fit in the row's last columns starts the next row,
    // a wide one too; the cursor stays on a row that is just full.
    if (width > 0 && column + columns > width) {
      ++rows;
      column = 0;
    }
    column += columns;
  }
  return rows + 1;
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
