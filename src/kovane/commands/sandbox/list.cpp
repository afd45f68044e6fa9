#include "kovane/commands/sandbox/list.hpp"

#include <fmt/format.h>

#include "kovane/commands/sandbox/store.hpp"

namespace kovane::commands::sandbox {

ListOptions parseListOptions(const cli::ParsedCommand&) { return {}; }

void runList(util::Context& context, const ListOptions&) {
  SandboxesData running = ReadSandboxesData(context);
  for (const Sandbox& sandbox : listSandboxes(context)) {
    const char* marker = sandbox.Name == running.Running ? "* " : "  ";
    context.err(fmt::format("{}{} ( {} )\n", marker, sandbox.Name, sandbox.Distro));
  }
}

cli::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "List all sandboxes",
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
