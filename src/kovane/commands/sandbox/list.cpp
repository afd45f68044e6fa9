#include "kovane/commands/sandbox/list.hpp"

#include <fmt/format.h>

#include "kovane/store/store.hpp"

namespace kovane::commands::sandbox {

ListOptions parseListOptions(const cli::ParsedCommand&) { return {}; }

void runList(context::Context& context, const ListOptions&) {
  store::SandboxesData running = store::ReadSandboxesData(context);
  for (const store::Sandbox& sandbox : store::listSandboxes(context)) {
    const char* marker = sandbox.Name == running.Running ? "* " : "  ";
    context.err(fmt::format("{}{} ( {} )\n", marker, sandbox.Name, sandbox.Distro));
  }
}

cli::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "List all sandboxes",
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
