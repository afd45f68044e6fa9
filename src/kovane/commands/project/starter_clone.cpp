#include "kovane/commands/project/starter_clone.hpp"

#include <system_error>
#include <vector>

#include "kovane/context/context.hpp"
#include "kovane/git/git_client.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::commands::project {
namespace {

// Renames every entry of `from` into `to`: the temporary folder lies inside
// the destination, so this keeps modes and links and copies no bytes.
std::string moveEntries(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  if (error) return error.message();
  for (const std::filesystem::path& entry : entries) {
    std::filesystem::rename(entry, to / entry.filename(), error);
    if (error) return entry.filename().string() + ": " + error.message();
  }
  return {};
}

// The remote's progress redraws its line with carriage returns; any other
// control character from the remote is shown escaped, so that it cannot move
// the cursor or recolour the user's terminal.
std::string progressForTerminal(std::string_view text) {
  std::string shown;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\r', start);
    shown += util::escapeControls(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return shown;
    shown += '\r';
    start = end + 1;
  }
}

}  // namespace

void cloneAndProcessRepo(context::Context& context, const std::string& url,
                         const std::filesystem::path& destination, const remote::Credentials& credentials,
                         const std::string& branch, const std::string& commit) {
  std::filesystem::path temporary = destination / temporaryCloneFolder;
  gitClone(context, url, temporary, credentials, branch, commit);
  clearGitData(temporary);
  // A project missing part of its starter must not be reported as created.
  if (std::string error = moveEntries(temporary, destination); !error.empty())
    terminal::Fatal(error, "Error creating project");
  std::error_code ignored;
  std::filesystem::remove_all(temporary, ignored);
}

void gitClone(context::Context& context, const std::string& url, const std::filesystem::path& folder,
              const remote::Credentials& credentials, const std::string& branch, const std::string& commit) {
  git::TransferOptions options;
  if (!credentials.user.empty() || !credentials.password.empty())
    options.credentials = http::BasicAuth{credentials.user, credentials.password};
  options.credentialsSource = "--auth user:password";
  // The remote's counters are progress lines, which results for programs leave out.
  if (!terminal::jsonOutput(context.environment))
    options.progress = [&context](std::string_view text) { context.err(progressForTerminal(text)); };

  git::CloneResult clone = context.git.clone(url, folder, options);
  // Error texts may quote the remote.
  if (!clone.ok())
    terminal::Fatal(util::escapeControls(clone.error),
                    "Could not connect to a remote repository '" + http::withoutUserInfo(url));
  if (branch.empty() && commit.empty()) return;

  git::GitRepository& repository = *clone.repository;
  std::string error = repository.fetch("origin", {"refs/*:refs/*", "HEAD:refs/heads/HEAD"}, options);
  if (!error.empty()) terminal::Fatal(util::escapeControls(error), "Could not fetch remote repo");
  if (!repository.workTree(error)) terminal::Fatal(error, "Could not get repo tree");

  if (!commit.empty() && repository.hasCommit(commit)) {
    error = repository.checkoutCommit(commit);
  } else if (!branch.empty() && repository.hasLocalBranch(branch)) {
    error = repository.checkoutReference("refs/heads/" + branch);
  } else {
    error = repository.checkoutReference("refs/heads/master");
  }
  if (!error.empty())
    terminal::Fatal(error, "Could not checkout hash '" + commit + "' or branch '" + branch + "'");
}

void clearGitData(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder / ".git", ignored);
  std::filesystem::remove(folder / "README.md", ignored);
  std::filesystem::remove(folder / ".gitignore", ignored);
}

}  // namespace kovane::commands::project
