/*
 * Prints the names found in the local dump folder, as a JSON result or as one name per line. The
 * names come from listExistingDumpNames; no request is built here.
 */
#include "kovane/commands/dump/list.hpp"

#include "kovane/commands/dump/dump_name.hpp"
#include "kovane/context/context.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::dump {

ListOptions parseListOptions(const command::ParsedCommand& parsed) {
  ListOptions options;
  options.auth = parsed.text("auth");
  return options;
}

void runList(context::Context& context, const ListOptions&) {
  std::vector<std::string> names = listExistingDumpNames(context);
  // Returns before the plain listing so that the names are printed in one form only.
  if (terminal::jsonOutput(context.environment)) {
    terminal::printResult(context.terminal, context.environment, names);
    return;
  }
  // Without dumps this stays empty, and no notice takes its place.
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  context.err(out);
}

command::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "List available dumps",
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
