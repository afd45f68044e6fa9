#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::repo {

struct ReindexOptions {
  std::string branches{};
  std::string repo{};
  bool initialize = false;
  std::string auth{};
};

ReindexOptions parseReindexOptions(const command::ParsedCommand& parsed);
void runReindex(context::Context& context, const ReindexOptions& options);
command::Command reindexCommand();

// Validators of the typed repository name and branch list.
std::string assessRepoName(const std::string& value, std::uint8_t attempt);
std::string assessBranches(const std::string& value, std::uint8_t attempt);
// The typed branch list with the blanks around each name removed: " a , b" is "a,b".
std::string trimBranchList(std::string_view typed);

// Ask for the repository and the branches when their flags left them out; a
// value given with a flag is taken as it stands.
void ensureRepoFlag(context::Context& context, ReindexOptions& options);
void ensureBranchesFlag(context::Context& context, ReindexOptions& options);

nlohmann::json reindexBody(const ReindexOptions& options);
http::HttpRequest createNewRequest(context::Context& context, const ReindexOptions& options);

}  // namespace kovane::commands::repo
