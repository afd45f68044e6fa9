#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::snapshot {

struct DeleteOptions {
  std::string before{};
  std::string snapshot{};
  std::string auth{};
  bool dryRun = false;
};

DeleteOptions parseDeleteOptions(const command::ParsedCommand& parsed);
void runDelete(context::Context& context, const DeleteOptions& options);
command::Command deleteCommand();

// A `before` date in the short form; `now` gives the example shown in the prompt.
std::string assessBefore(const std::string& value, std::uint8_t attempt,
                         std::chrono::system_clock::time_point now);
// "N" for deletion by name or "D" by date, in either case.
std::string assessSnapshotOrBefore(const std::string& value, std::uint8_t attempt);

// Completes `before`, testing a value given with the flag too.
void ensureBeforeFlag(context::Context& context, DeleteOptions& options);
// Asks whether to delete by name or by date when neither flag was given.
void ensureSnapshotOrBeforeFlag(context::Context& context, DeleteOptions& options);

// Ends the process with "Parsing failed" when `before` is not in the short form.
nlohmann::json deleteBody(const DeleteOptions& options);
http::HttpRequest createDeleteRequest(context::Context& context, const DeleteOptions& options);

}  // namespace kovane::commands::snapshot
