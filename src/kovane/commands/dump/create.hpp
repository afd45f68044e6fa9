#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"
#include "kovane/util/http_client.hpp"

namespace kovane::commands::dump {

struct CreateOptions {
  std::string name{};
  std::string skipVersions{};
  std::string maxVersionAge{};
  std::string maxVersions{};
  std::string auth{};
};

// The request that starts the server task for the dump `name`.
util::HttpRequest createNewRequest(util::Context& context, const CreateOptions& options,
                                   const std::string& name);
CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed);
void runCreate(util::Context& context, const CreateOptions& options);
cli::Command createCommand();

}  // namespace kovane::commands::dump
