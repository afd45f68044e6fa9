// The command-line parser and dispatch: any list of words (the input split at
// NUL bytes) ends in an answer, a usage error or a process exit, never in a
// crash or another exception. Requests fail at once, questions find no input,
// and home and current folder are fresh temporary folders.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/cli/command_tree.hpp"
#include "kovane/cli/dispatch.hpp"
#include "kovane/cli/test_argument_list.hpp"
#include "kovane/cli/usage_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "support/test_context.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words{"kovane"};
  while (!input.empty() && words.size() < 64) {
    std::size_t end = input.find('\0');
    words.emplace_back(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  kovane::cli::ArgumentList arguments(std::move(words));
  kovane::testing::TestContext test;
  test.environment.set("KOVANE_CLI_REMOTE_URL", "http://127.0.0.1:9");
  kovane::context::Context& context = test.context();
  try {
    kovane::command::Command application = kovane::cli::buildApplication(context);
    kovane::cli::dispatch(context, application, arguments.argc(), arguments.argv());
  } catch (const kovane::platform::ProcessExit&) {
  } catch (const kovane::cli::UsageError&) {
  }
  return 0;
}
