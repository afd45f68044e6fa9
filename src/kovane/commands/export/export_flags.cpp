#include "kovane/commands/export/export_flags.hpp"

#include <fmt/format.h>

#include "kovane/commands/common/text.hpp"
#include "kovane/util/console.hpp"

namespace kovane::commands::export_ {

std::string assessTargetName(const std::string& value, std::uint8_t attempt) {
  if (!common::IsBlank(value)) return {};
  return attempt == 0 ? "Enter target name: " : "Target name can not be empty: ";
}

std::string assessRepoPath(const std::string& value, std::uint8_t attempt) {
  if (!common::IsBlank(value)) {
    if (common::SplitAll(value, ':').size() == 3) return {};
    return fmt::format(
        "Source repo path '{}' must have the following format <repo-name>:<branch-name>:<node-path>: ",
        value);
  }
  return attempt == 0 ? "Enter source repo path (<repo-name>:<branch-name>:<node-path>): "
                      : "Source repo path can not be empty (<repo-name>:<branch-name>:<node-path>): ";
}

void ensureNameFlag(util::Context& context, std::string& name) {
  if (!name.empty()) return;
  name = util::PromptUntilTrue(context, "", assessTargetName);
}

void ensurePathFlag(util::Context& context, std::string& path) {
  path = util::PromptUntilTrue(context, path, assessRepoPath);
}

}  // namespace kovane::commands::export_
