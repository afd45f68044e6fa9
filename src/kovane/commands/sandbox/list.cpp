/*
 * Builds the `list` command, which shows the sandboxes with their distros and marks the running
 * one. The running name is read once and compared with the name of each sandbox. Programs that ask
 * for JSON get an array of records through the result printer, while people get one line per
 * sandbox on the error stream.
 */
#include "kovane/commands/sandbox/list.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/json/record.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::sandbox {
namespace {

// A sandbox as the listing gives it to programs.
struct ListedSandbox {
  // The field names become the JSON keys, so renaming one changes what programs read.
  std::string name{};
  std::string distro{};
  bool running{};
  KOVANE_FIELDS(ListedSandbox, name, distro, running)
};

}  // namespace

// The command has no options to parse; the function keeps the shape used by the other commands.
ListOptions parseListOptions(const command::ParsedCommand&) { return {}; }

void runList(context::Context& context, const ListOptions&) {
  store::SandboxesData running = store::readRecordedSandbox(context).record;
  if (terminal::jsonOutput(context.environment)) {
    std::vector<ListedSandbox> listed;
    for (const store::Sandbox& sandbox : store::listSandboxes(context))
      listed.push_back({sandbox.Name, sandbox.Distro, sandbox.Name == running.Running});
    terminal::printResult(context.terminal, context.environment, listed);
    return;
  }
  for (const store::Sandbox& sandbox : store::listSandboxes(context)) {
    // Both markers are two characters wide, which keeps the names aligned.
    const char* marker = sandbox.Name == running.Running ? "* " : "  ";
    context.err(fmt::format("{}{} ( {} )\n", marker, sandbox.Name, sandbox.Distro));
  }
}

command::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "List all sandboxes",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
