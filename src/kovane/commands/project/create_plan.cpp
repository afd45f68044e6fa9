#include "kovane/commands/project/create_plan.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "kovane/commands/project/gradle_processor.hpp"
#include "kovane/commands/project/starter_clone.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/temporary_folder.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/dry_run.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::commands::project {
namespace fs = std::filesystem;
namespace {

// The files and links below `root`, as "/"-separated paths in byte order.
std::vector<std::string> filesBelow(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (!fs::is_directory(status)) files.push_back(it->path().lexically_relative(root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void showCreatePlan(context::Context& context, const std::string& url, const fs::path& folder,
                    const remote::Credentials& credentials, const std::string& branch,
                    const std::string& commit, const std::string& name, const std::string& version) {
  std::string error;
  std::error_code tempError;
  auto scratch = files::TemporaryFolder::create(fs::temp_directory_path(tempError), "kovane-dry-run-", error);
  if (!scratch) terminal::Fatal(error, "Error creating project");
  const fs::path starter = scratch->path() / "starter";
  gitClone(context, url, starter, credentials, branch, commit);
  clearGitData(starter);

  const std::vector<std::string> files = filesBelow(starter);
  nlohmann::json plan = {{"dryRun", true}, {"folder", folder.string()}, {"files", files}};
  std::string text = fmt::format("Would create the project in '{}' with these files:\n", folder.string());
  for (const std::string& file : files) text += "  " + util::escapeControlsInLine(file) + "\n";

  nlohmann::json changes = nlohmann::json::array();
  std::string diff;
  std::ifstream properties(starter / "gradle.properties", std::ios::binary);
  const GradleProcessor processor = NewGradleProcessor(name, version);
  for (std::string line; std::getline(properties, line);) {
    if (line.ends_with('\r')) line.pop_back();
    std::string changed = processor.processLine(line);
    if (changed == line) continue;
    changes.push_back({{"old", line}, {"new", changed}});
    diff += fmt::format("-{}\n+{}\n", util::escapeControlsInLine(line), util::escapeControlsInLine(changed));
  }
  plan["gradleProperties"] = changes;
  text += diff.empty() ? "Would change no line of gradle.properties\n"
                       : "Would change these lines of gradle.properties:\n" + diff;
  terminal::printPlan(context.terminal, context.environment, text, plan);
}

}  // namespace kovane::commands::project
