/*
 * Prints the saved remotes in the order they are kept, either as records for programs or as plain
 * lines on standard error. The remote in use is worked out once and compared by name with each
 * entry, so both forms agree on which one is current.
 */
#include "kovane/commands/remote/list.hpp"

#include <fmt/format.h>

#include "kovane/json/record.hpp"
#include "kovane/remote/remote.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::remote {
namespace {

// A remote as the listing gives it to programs.
struct ListedRemote {
  std::string name{};
  std::string url{};
  bool current{};
  KOVANE_FIELDS(ListedRemote, name, url, current)
};

}  // namespace

ListOptions parseListOptions(const command::ParsedCommand&) { return {}; }

void runList(context::Context& context, const ListOptions&) {
  kovane::remote::Remotes remotes = kovane::remote::readRemotes(context);
  // May be empty when no added remote is in use; then no entry is marked.
  std::string inUse = kovane::remote::remoteInUse(context, remotes);
  if (terminal::jsonOutput(context.environment)) {
    std::vector<ListedRemote> listed;
    for (const auto& remote : remotes.remotes)
      listed.push_back({remote.name, remote.url, remote.name == inUse});
    terminal::printResult(context.terminal, context.environment, listed);
    // Leaves before the plain lines, so programs get the records alone.
    return;
  }
  for (const auto& remote : remotes.remotes) {
    // Both markers are two characters wide, which keeps the names in one column.
    const char* marker = remote.name == inUse ? "* " : "  ";
    context.err(fmt::format("{}{} ( {} )\n", marker, remote.name, remote.url));
  }
}

command::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "List the named remotes",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
      .description =
          "On standard error, the remote in use marked with `*`; for programs an array of objects "
          "with `\"name\"`, `\"url\"` and `\"current\"`.",
  };
}

}  // namespace kovane::commands::remote
