#pragma once

#include <string>
#include <string_view>

#include "kovane/terminal/terminal.hpp"

namespace kovane::prompt {

// The lines a styled question occupies on standard output, redrawn in place:
// each drawing erases what the previous one left, counting the rows that long
// lines wrap into. Above the question there may stand one error line, which
// only the next error replaces. Expects the cursor at the start of a line.
class PromptScreen {
 public:
  explicit PromptScreen(terminal::Terminal& terminal) : terminal_(terminal) {}

  // Replaces the question's lines with `question`; the cursor stays at its end.
  void draw(std::string_view question);
  // Replaces the error line and the question with `errorLine`; the question
  // is to be drawn again below it.
  void showError(std::string_view errorLine);
  // Replaces the question with its answered form; the error line stays.
  void finish(std::string_view answered);
  // Leaves the question as it stands and moves to a new line.
  void abandon();

  // Rows from the start of `text` to where the cursor stands after it, on a
  // terminal `width` columns wide (0: lines do not wrap), counting each
  // character's terminal columns (wide characters two, combining marks none).
  // Colour codes take no room.
  static int rowsSpanned(std::string_view text, int width);
  // Moves from the last of `rows` rows to the start of the first and erases them.
  static std::string eraseRows(int rows);

 private:
  void replace(std::string_view shown, std::string_view text);

  terminal::Terminal& terminal_;
  std::string error_;
  std::string question_;
};

}  // namespace kovane::prompt
