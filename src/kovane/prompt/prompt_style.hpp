#pragma once

#include <string>
#include <string_view>

namespace kovane::prompt {

// Terminal colour codes the questions use.
namespace colour {
inline constexpr std::string_view reset = "\x1b[0m";
inline constexpr std::string_view bold = "\x1b[1m";
inline constexpr std::string_view brightBoldGreen = "\x1b[1;92m";
inline constexpr std::string_view boldCyan = "\x1b[1;36m";
inline constexpr std::string_view boldDefault = "\x1b[1;39m";
inline constexpr std::string_view cyan = "\x1b[36m";
inline constexpr std::string_view white = "\x1b[37m";
inline constexpr std::string_view red = "\x1b[31m";
}  // namespace colour

// How a rejected answer's error line looks: the icon in its colour, a blank,
// the text in its colour.
struct ErrorStyle {
  std::string icon = ">>";
  std::string iconColour = std::string(colour::red);
  std::string textColour = std::string(colour::white);
};

// Builds the lines of the questions, with colour codes or, when colour is
// off, the same texts plain.
class PromptStyle {
 public:
  PromptStyle(bool colour, ErrorStyle errorStyle) : colour_(colour), error_(std::move(errorStyle)) {}

  bool colour() const { return colour_; }
  // `text` between `code` and a reset; `text` alone when colour is off.
  std::string paint(std::string_view code, std::string_view text) const;

  // "? message " followed by `hint` (white) when it is not empty.
  std::string question(std::string_view message, std::string_view hint) const;
  // "? message answer" and a line end, the answer in cyan.
  std::string answered(std::string_view message, std::string_view answer) const;
  // The error icon, a blank, the text and a line end.
  std::string errorLine(std::string_view text) const;

 private:
  bool colour_;
  ErrorStyle error_;
};

}  // namespace kovane::prompt
