/*
 * Works out where a sandbox's console log lives and readies that place for a new start. An empty
 * path carries "no log" through both functions, for an invalid name as for a failed step.
 */
#include "kovane/store/console_log.hpp"

#include "kovane/context/context.hpp"

#include <system_error>

#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {

namespace fs = std::filesystem;

fs::path getConsoleLogPath(context::Context& context, const std::string& name) {
  if (!isSandboxName(name)) return {};
  return getSandboxesDir(context) / name / "logs" / "console.log";
}

fs::path prepareConsoleLog(context::Context& context, const std::string& name) {
  fs::path log = getConsoleLogPath(context, name);
  if (log.empty()) return {};
  std::error_code error;
  fs::path failed = log.parent_path();
  // Creates just the last folder, so the sandbox's own must exist; a logs folder already there is
  // no error.
  fs::create_directory(failed, error);
  // Applied on each start, so an existing folder with wider rights is closed to others too.
  if (!error) fs::permissions(failed, fs::perms::owner_all, fs::perm_options::replace, error);
  // A missing log is nothing to move; a link in its place is moved as the link.
  std::error_code missing;
  if (!error && fs::symlink_status(log, missing).type() != fs::file_type::not_found) {
    failed = log;
    // The path is copied because concat changes it in place, and `log` is still to be returned.
    fs::rename(log, fs::path(log).concat(".1"), error);
  }
  if (error) {
    terminal::Warn(context.terminal, error.message() + ": " + failed.string(),
                   "Could not keep the console log:");
    return {};
  }
  return log;
}

}  // namespace kovane::store
