/*
 * Declares the `snapshot restore` command and the steps that build its request.
 */
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::snapshot {

// The snapshot may still be empty after parsing; runRestore fills it in on a copy.
struct RestoreOptions {
  std::string repo{};
  std::string snapshot{};
  std::string auth{};
};

RestoreOptions parseRestoreOptions(const command::ParsedCommand& parsed);
void runRestore(context::Context& context, const RestoreOptions& options);
command::Command restoreCommand();

// Expects options.snapshot to be set already and does not prompt for it.
nlohmann::json restoreBody(const RestoreOptions& options);
http::HttpRequest createRestoreRequest(context::Context& context, const RestoreOptions& options);

}  // namespace kovane::commands::snapshot
