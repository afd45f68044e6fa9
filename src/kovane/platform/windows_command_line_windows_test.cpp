#include "kovane/platform/windows_command_line_windows.hpp"

#include <gtest/gtest.h>

namespace kovane::platform {
namespace {

TEST(WindowsCommandLine, AStartScriptRunsQuietlyThroughTheInterpreterWithItsArgumentsAsTheyStand) {
  struct Case {
    std::vector<std::string> arguments;
    std::wstring line;
  };
  const Case cases[] = {
      {{}, L" /c @ \"C:\\Zolt Home\\bin\\server.bat\" "},
      {{"-dev"}, L" /c @ \"C:\\Zolt Home\\bin\\server.bat\" -dev"},
      {{"-dev", "\"-Dzolt.home=C:\\my sandbox\\home\""},
       L" /c @ \"C:\\Zolt Home\\bin\\server.bat\" -dev \"-Dzolt.home=C:\\my sandbox\\home\""},
  };
  for (const Case& c : cases) {
    WindowsCommandLine command = commandLineOf(
        {.program = L"C:\\Zolt Home\\bin\\server.bat", .arguments = c.arguments, .asScript = true});
    EXPECT_EQ(command.program, L"cmd");
    EXPECT_EQ(command.commandLine, c.line);
  }
}

TEST(WindowsCommandLine, OtherProgramsGetEachArgumentQuotedSoThatItSplitsBack) {
  struct Case {
    std::wstring argument;
    std::wstring quoted;
  };
  const Case cases[] = {
      {L"build", L"build"},
      {L"", L"\"\""},
      {L"C:\\a b\\jdk", L"\"C:\\a b\\jdk\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"C:\\trailing slash\\", L"\"C:\\trailing slash\\\\\""},
      {L"back\\\\\"quote", L"\"back\\\\\\\\\\\"quote\""},
      {L"plain\\path", L"plain\\path"},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteArgument(c.argument), c.quoted);

  WindowsCommandLine command =
      commandLineOf({.program = L"gradlew.bat", .arguments = {"build", "-Dzolt.home=C:\\my home"}});
  EXPECT_EQ(command.program, L"gradlew.bat");
  EXPECT_EQ(command.commandLine, L"gradlew.bat build \"-Dzolt.home=C:\\my home\"");
}

}  // namespace
}  // namespace kovane::platform
