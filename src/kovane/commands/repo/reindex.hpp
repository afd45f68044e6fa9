#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"
#include "kovane/util/http_client.hpp"

namespace kovane::commands::repo {

struct ReindexOptions {
  std::string branches{};
  std::string repo{};
  bool initialize = false;
  std::string auth{};
};

ReindexOptions parseReindexOptions(const cli::ParsedCommand& parsed);
void runReindex(util::Context& context, const ReindexOptions& options);
cli::Command reindexCommand();

// Validators of the typed repository name and branch list.
std::string assessRepoName(const std::string& value, std::uint8_t attempt);
std::string assessBranches(const std::string& value, std::uint8_t attempt);
// The typed branch list with the blanks around each name removed: " a , b" is "a,b".
std::string trimBranchList(std::string_view typed);

// Ask for the repository and the branches when their flags left them out; a
// value given with a flag is taken as it stands.
void ensureRepoFlag(util::Context& context, ReindexOptions& options);
void ensureBranchesFlag(util::Context& context, ReindexOptions& options);

nlohmann::json reindexBody(const ReindexOptions& options);
util::HttpRequest createNewRequest(util::Context& context, const ReindexOptions& options);

}  // namespace kovane::commands::repo
