/*
 * Builds the `reindex` command, which asks the server to reindex the given branches of one
 * repository. Its action parses the flags, prompts for a repository or branch list that was left
 * out, posts both as JSON and prints the reply. The assess functions are the validators handed to
 * the prompt: an empty string accepts the value, and other text is what the user is asked with
 * next.
 */
#include "kovane/commands/repo/reindex.hpp"

#include <fmt/format.h>

#include "kovane/commands/repo/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::repo {

ReindexOptions parseReindexOptions(const command::ParsedCommand& parsed) {
  ReindexOptions options;
  options.branches = parsed.text("b");
  options.repo = parsed.text("r");
  options.initialize = parsed.boolean("i");
  options.auth = parsed.text("auth");
  return options;
}

// Attempt 0 gets the opening question, later attempts the complaint about a blank answer. A name
// such as " cms " passes with its blanks, since the check does not trim.
std::string assessRepoName(const std::string& value, std::uint8_t attempt) {
  if (!util::isBlank(value)) return {};
  return attempt == 0 ? "Enter repository name: " : "Repository name can not be empty: ";
}

// Looks at the whole text for blankness and does not examine the single names; trimBranchList
// tidies those afterwards.
std::string assessBranches(const std::string& value, std::uint8_t attempt) {
  if (!util::isBlank(value)) return {};
  return attempt == 0 ? "Enter comma separated list of branches: "
                      : "List branches must contain at least one branch: ";
}

std::string trimBranchList(std::string_view typed) {
  std::string joined;
  bool first = true;
  for (const std::string& piece : util::splitAll(typed, ',')) {
    // The flag decides on the comma, not whether joined is empty: for ",a" the first piece is
    // empty, and a test of joined would drop the leading comma.
    if (!first) joined += ',';
    joined += util::trimSpace(piece);
    first = false;
  }
  return joined;
}

// Tests for empty, not blank, so a flag value of " " counts as given. The empty string passed to
// the prompt as the starting value makes it open with the attempt 0 question.
void ensureRepoFlag(context::Context& context, ReindexOptions& options) {
  if (!options.repo.empty()) return;
  options.repo = terminal::PromptUntilTrue(context.terminal, context.environment, "", assessRepoName, "-r");
}

void ensureBranchesFlag(context::Context& context, ReindexOptions& options) {
  if (!options.branches.empty()) return;
  options.branches = trimBranchList(
      terminal::PromptUntilTrue(context.terminal, context.environment, "", assessBranches, "-b"));
}

nlohmann::json reindexBody(const ReindexOptions& options) {
  nlohmann::json body = {{"branches", options.branches}, {"repository", options.repo}};
  // The key is left out when the flag is off, rather than sent as false.
  if (options.initialize) body["initialize"] = true;
  return body;
}

http::HttpRequest createNewRequest(context::Context& context, const ReindexOptions& options) {
  return remote::CreateRequest(context, options.auth, "POST", "repo/index/reindex",
                               json::encodeRequestBody(reindexBody(options)));
}

void runReindex(context::Context& context, const ReindexOptions& given) {
  // A copy, because the two prompts write their answers into it and the caller's options are
  // const.
  ReindexOptions options = given;
  ensureRepoFlag(context, options);
  ensureBranchesFlag(context, options);
  // Built after both prompts, since the body is encoded from the options at this moment.
  http::HttpRequest request = createNewRequest(context, options);
  ReindexResponse result = remote::fetchRecord<ReindexResponse>(context, request, "Reindexing");
  terminal::progressLine(context.terminal, context.environment,
                         fmt::format("Done {} nodes\n", result.numberReindexed));
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command reindexCommand() {
  return {
      .name = "reindex",
      .usage = "Reindex content in search indices for the given repository and branches.",
      .flags =
          {
              {.names = "b",
               .usage = "A comma-separated list of branches to be reindexed.",
               .kind = command::Flag::Kind::Text},
              {.names = "r",
               .usage = "The name of the repository to reindex.",
               .kind = command::Flag::Kind::Text},
              {.names = "i",
               .usage = "If true, the indices will be deleted before recreated.",
               .kind = command::Flag::Kind::Bool},
          },
      .needs = {command::Needs::Remote},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runReindex(context, parseReindexOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::repo
