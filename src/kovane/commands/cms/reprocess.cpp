/*
 * Asks the server to reprocess one content path and prints its answer. The flags become options,
 * ensurePathFlag completes the path, the options become a JSON body in a POST to
 * `content/reprocess`, and the reply is read into a ReprocessResponse. The path has to be settled
 * before the request is built, because the body takes its copy of it then.
 */
#include "kovane/commands/cms/reprocess.hpp"

#include <fmt/format.h>

#include "kovane/commands/cms/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::cms {

ReprocessOptions parseReprocessOptions(const command::ParsedCommand& parsed) {
  ReprocessOptions options;
  options.path = parsed.text("path");
  options.skipChildren = parsed.boolean("skip-children");
  options.auth = parsed.text("auth");
  return options;
}

std::string assessContentPath(const std::string& value, std::uint8_t attempt) {
  if (!util::isBlank(value)) {
    // Only the number of parts is tested, not whether the branch or the content exists: `draft:/`
    // gives `draft` and `/` and passes, while `draft` (one part) and `a:b:c` (three) are refused.
    if (util::splitAll(value, ':').size() == 2) return {};
    return fmt::format(
        "Target content path '{}' must have the following format <branch-name>:<content-path>. e.g "
        "'draft:/': ",
        value);
  }
  // Reached with a blank value only: the question at attempt 0, a complaint after that.
  return attempt == 0
             ? "Enter target content path (<branch-name>:<content-path>): "
             : "Target content path can not be empty. Format: <branch-name>:<content-path>. e.g 'draft:/': ";
}

// Writes the accepted path back into the options, where reprocessBody reads it.
void ensurePathFlag(context::Context& context, ReprocessOptions& options) {
  options.path = terminal::PromptUntilTrue(context.terminal, context.environment, options.path,
                                           assessContentPath, "--path");
}

nlohmann::json reprocessBody(const ReprocessOptions& options) {
  nlohmann::json body = {{"sourceBranchPath", options.path}};
  // The key is sent only when the flag is set; otherwise the body is just
  // `{"sourceBranchPath":"draft:/"}` for that path, and the choice is left to the server.
  if (options.skipChildren) body["skipChildren"] = true;
  return body;
}

http::HttpRequest createReprocessRequest(context::Context& context, const ReprocessOptions& options) {
  return remote::CreateRequest(context, options.auth, "POST", "content/reprocess",
                               json::encodeRequestBody(reprocessBody(options)));
}

void runReprocess(context::Context& context, const ReprocessOptions& given) {
  // A copy, because ensurePathFlag changes the path and the caller's options are const.
  ReprocessOptions options = given;
  ensurePathFlag(context, options);
  http::HttpRequest request = createReprocessRequest(context, options);
  ReprocessResponse result = remote::fetchRecord<ReprocessResponse>(context, request, "Reprocessing");
  // Errors listed in the answer are counted here and printed with the result below; they do not
  // change how the command ends. Three updated paths and no error give `Updated 3 content(s) with
  // 0 error(s)`.
  terminal::progressLine(context.terminal, context.environment,
                         fmt::format("Updated {} content(s) with {} error(s)\n",
                                     json::countOf(result.updatedContent), json::countOf(result.errors)));
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command reprocessCommand() {
  return {
      .name = "reprocess",
      .usage = "Reprocesses content in the repository.",
      .flags =
          {
              {.names = "path",
               .usage = "Target content path to be reprocessed. Format: <branch-name>:<content-path>. e.g "
                        "'draft:/'",
               .kind = command::Flag::Kind::Text},
              {.names = "skip-children",
               .usage = "Flag to skip processing of content children.",
               .kind = command::Flag::Kind::Bool},
          },
      .needs = {command::Needs::Remote},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runReprocess(context, parseReprocessOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::cms
