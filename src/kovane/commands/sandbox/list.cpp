#include "kovane/commands/sandbox/list.hpp"

namespace kovane::commands::sandbox {

ListOptions parseListOptions(const cli::ParsedCommand&) { return {}; }

void runList(util::Context&, const ListOptions&) {}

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
