/*
 * Declares the `snapshot create` command together with its steps, so that the body and the request
 * can each be built without sending anything.
 */
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::snapshot {

struct CreateOptions {
  std::string repo{};
  std::string auth{};
};

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
command::Command createCommand();

// Holds "repositoryId" when options.repo is set, and is an empty object otherwise.
nlohmann::json snapshotBody(const CreateOptions& options);
http::HttpRequest createNewRequest(context::Context& context, const CreateOptions& options);

}  // namespace kovane::commands::snapshot
