#pragma once

#include <string>
#include <string_view>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::snapshot {

struct ListOptions {
  std::string auth{};
};

ListOptions parseListOptions(const command::ParsedCommand& parsed);
void runList(context::Context& context, const ListOptions& options);
command::Command listCommand();

struct SnapshotList;
// Loads the server's snapshots ("Loading snapshots...Done") and gives them.
SnapshotList listSnapshots(context::Context& context, std::string_view authToken);

}  // namespace kovane::commands::snapshot
