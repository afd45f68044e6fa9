#pragma once

#include <string>
#include <string_view>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::snapshot {

struct ListOptions {
  std::string auth{};
};

ListOptions parseListOptions(const cli::ParsedCommand& parsed);
void runList(context::Context& context, const ListOptions& options);
cli::Command listCommand();

struct SnapshotList;
// Loads the server's snapshots ("Loading snapshots...Done") and gives them.
SnapshotList listSnapshots(context::Context& context, std::string_view authToken);

}  // namespace kovane::commands::snapshot
