/*
 * Completes the name and the repository path for export and import. The assess functions judge one
 * value and return the next question, or an empty text to accept it; the ensure functions run them
 * through the prompt and write the answer back.
 */
#include "kovane/commands/export/export_flags.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::export_ {

std::string assessTargetName(const std::string& value, std::uint8_t attempt) {
  if (!util::isBlank(value)) return {};
  return attempt == 0 ? "Enter target name: " : "Target name can not be empty: ";
}

std::string assessRepoPath(const std::string& value, std::uint8_t attempt) {
  if (!util::isBlank(value)) {
    // Only the number of parts is tested: "cms-repo:draft:/" gives three and passes, "cms-repo:/"
    // gives two and is asked for again.
    if (util::splitAll(value, ':').size() == 3) return {};
    return fmt::format(
        "Source repo path '{}' must have the following format <repo-name>:<branch-name>:<node-path>: ",
        value);
  }
  return attempt == 0 ? "Enter source repo path (<repo-name>:<branch-name>:<node-path>): "
                      : "Source repo path can not be empty (<repo-name>:<branch-name>:<node-path>): ";
}

void ensureNameFlag(context::Context& context, std::string& name) {
  // Tests for empty and not for blank, so a name of spaces given with the flag skips the prompt.
  if (!name.empty()) return;
  name = terminal::PromptUntilTrue(context.terminal, context.environment, "", assessTargetName, "-t");
}

void ensurePathFlag(context::Context& context, std::string& path) {
  path = terminal::PromptUntilTrue(context.terminal, context.environment, path, assessRepoPath, "--path");
}

}  // namespace kovane::commands::export_
