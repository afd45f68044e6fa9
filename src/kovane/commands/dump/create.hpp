#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::dump {

struct CreateOptions {
  std::string name{};
  std::string skipVersions{};
  std::string maxVersionAge{};
  std::string maxVersions{};
  // Print the started task's id instead of following it.
  bool noWait = false;
  std::string auth{};
};

// The request that starts the server task for the dump `name`.
http::HttpRequest createNewRequest(context::Context& context, const CreateOptions& options,
                                   const std::string& name);
CreateOptions parseCreateOptions(const command::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
command::Command createCommand();

}  // namespace kovane::commands::dump
