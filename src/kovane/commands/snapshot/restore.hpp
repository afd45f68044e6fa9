#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"
#include "kovane/util/http_client.hpp"

namespace kovane::commands::snapshot {

struct RestoreOptions {
  std::string repo{};
  std::string snapshot{};
  std::string auth{};
};

RestoreOptions parseRestoreOptions(const cli::ParsedCommand& parsed);
void runRestore(util::Context& context, const RestoreOptions& options);
cli::Command restoreCommand();

nlohmann::json restoreBody(const RestoreOptions& options);
util::HttpRequest createRestoreRequest(util::Context& context, const RestoreOptions& options);

}  // namespace kovane::commands::snapshot
