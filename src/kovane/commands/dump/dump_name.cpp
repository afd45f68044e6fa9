/*
 * Reads which dumps exist under the active home and settles the dump name a command goes on with.
 * ensureNameFlag takes the list once, before it asks anything, and tests every answer against that
 * same snapshot.
 */
#include "kovane/commands/dump/dump_name.hpp"

#include <algorithm>
#include <filesystem>

#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::dump {
namespace {

constexpr int selectionPageSize = 7;

// Shifts only A to Z, so the result does not depend on the locale and other bytes pass unchanged:
// 'D' becomes 'D' - 'A' + 'a' = 'd'.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

}  // namespace

std::vector<std::string> listExistingDumpNames(context::Context& context) {
  std::filesystem::path home = store::GetActiveHomePath(context);
  // Without an active home there is no dump folder, rather than one relative to wherever the tool runs.
  if (home.empty()) return {};
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that is missing or cannot be opened ends in an empty list
  // instead of an exception.
  std::filesystem::directory_iterator entries(home / "data" / "dump", error);
  if (error) return {};
  for (const auto& entry : entries) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order; sorting keeps the listing and the selection list
  // stable.
  std::sort(names.begin(), names.end());
  return names;
}

bool isValidDumpName(const std::string& name) {
  // all_of is true for an empty range, so the empty name needs its own test.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string ensureNameFlag(context::Context& context, const std::string& name, bool mustBeNew) {
  std::vector<std::string> existing = listExistingDumpNames(context);
  // Past this line an existing dump is wanted only if there is one, which is what makes
  // existing.front() below valid.
  if (existing.empty() && !mustBeNew) throw platform::ProcessExit(0, "No existing dumps found\n");

  // The callback can only hand back a message, so a name picked from the list leaves it through
  // this variable and takes precedence over the accepted text.
  std::optional<std::string> chosen;
  std::string accepted = terminal::PromptUntilTrue(
      context.terminal, context.environment, name,
      [&](const std::string& value, std::uint8_t attempt) -> std::string {
        bool exists = false;
        if (!util::isBlank(value)) {
          if (!isValidDumpName(value)) {
            return "Dump name '" + value + "' is not valid. Use letters, digits and underscore (_) only: ";
          }
          // Names are compared without regard to ASCII case, so a new dump "Nightly" clashes with
          // an existing "nightly".
          std::string wanted = lowered(value);
          exists = std::any_of(existing.begin(), existing.end(),
                               [&](const std::string& dump) { return lowered(dump) == wanted; });
        } else if (mustBeNew) {
          return attempt == 0 ? "Dump name: " : "Dump name can not be empty: ";
        }
        if (mustBeNew && exists) return "Dump name '" + value + "' already exists: ";
        // A blank value arrives here with exists still false, so it opens the list just as an
        // unknown name does.
        if (!mustBeNew && !exists) {
          prompt::Selection selection = prompt::promptSelect(context.prompter, "Select dump", existing,
                                                             existing.front(), selectionPageSize, "-d");
          // Going on with the name as it stands would load or upgrade a dump nobody chose.
          if (!selection.ok()) terminal::Fatal(selection.error, "No dump was chosen:");
          chosen = selection.choice;
        }
        return {};
      },
      "-d");
  return chosen.value_or(accepted);
}

}  // namespace kovane::commands::dump
