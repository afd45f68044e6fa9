/*
 * Declares the options of `export create` and the steps that turn them into a task: parse, build
 * the body, wrap it in a request, run.
 */
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::export_ {

struct CreateOptions {
  std::string name{};
  std::string path{};
  bool skipIds = false;
  bool skipVersions = false;
  // Sent to the server in the body, so a task is still started.
  bool dry = false;
  // Print the started task's id instead of following it.
  bool noWait = false;
  std::string auth{};
};

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
command::Command createCommand();

// Expects name and path to be completed already; neither is tested here.
nlohmann::json exportBody(const CreateOptions& options);
http::HttpRequest createNewRequest(context::Context& context, const CreateOptions& options);

}  // namespace kovane::commands::export_
