#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::cms {

struct ReprocessOptions {
  std::string path{};
  bool skipChildren = false;
  std::string auth{};
};

ReprocessOptions parseReprocessOptions(const command::ParsedCommand& parsed);
void runReprocess(context::Context& context, const ReprocessOptions& options);
command::Command reprocessCommand();

// A content path is "<branch-name>:<content-path>", exactly one colon.
std::string assessContentPath(const std::string& value, std::uint8_t attempt);
// Completes `path`, testing a value given with the flag too.
void ensurePathFlag(context::Context& context, ReprocessOptions& options);

nlohmann::json reprocessBody(const ReprocessOptions& options);
http::HttpRequest createReprocessRequest(context::Context& context, const ReprocessOptions& options);

}  // namespace kovane::commands::cms
