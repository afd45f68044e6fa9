#include "kovane/platform/windows_command_line_windows.hpp"

#include "kovane/platform/wide_text_windows.hpp"

namespace kovane::platform {

std::wstring quoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: double them there.
    if (character == L'"')
      quoted.append(backslashes * 2 + 1, L'\\');
    else
      quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(character);
  }
  // Before the closing quote they are doubled too, so that it stays a quote.
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

WindowsCommandLine commandLineOf(const StartOptions& options) {
  if (options.asScript) {
    std::wstring line = L" /c @ \"" + options.program.wstring() + L"\" ";
    for (std::size_t i = 0; i < options.arguments.size(); ++i) {
      if (i > 0) line.push_back(L' ');
      line += WideText(options.arguments[i]);
    }
    return {L"cmd", line};
  }
  std::wstring program = options.program.wstring();
  std::wstring line = quoteArgument(program);
  for (const std::string& argument : options.arguments) line += L" " + quoteArgument(WideText(argument));
  return {program, line};
}

}  // namespace kovane::platform
