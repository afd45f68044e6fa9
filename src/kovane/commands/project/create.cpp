#include "kovane/commands/project/create.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "kovane/command/dry_run_flag.hpp"
#include "kovane/commands/project/create_plan.hpp"
#include "kovane/commands/project/gradle_properties.hpp"
#include "kovane/commands/project/sandbox_link.hpp"
#include "kovane/commands/project/starter_clone.hpp"
#include "kovane/context/context.hpp"
#include "kovane/market/catalogue.hpp"
#include "kovane/market/latest_hash.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/remote/auth.hpp"
#include "kovane/remote/settings.hpp"
#include "kovane/store/semantic_version.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/no_input.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::project {
namespace {

// Both a menu entry and a marker: giving this exact text with -r leads straight to the typed
// question without loading the catalogue.
constexpr const char* customRepository = "Custom repo";
// The defaults have to pass the validators of their own questions, because askUntilAccepted checks
// the final answer wherever it came from.
constexpr const char* defaultProjectName = "com.kovane.app.mytest";
constexpr const char* defaultVersion = "1.0.0-SNAPSHOT";

// An abandoned question hands back the value it started from, which its
// validator refused: going on with it could clone into the current folder.
std::string askUntilAccepted(context::Context& context, std::string_view message, std::string value,
                             std::string_view defaultValue, const prompt::Validator& validator,
                             std::string_view answeredBy) {
  std::string answer =
      prompt::PromptString(context.prompter, message, std::move(value), defaultValue, validator, answeredBy);
  if (validator(answer)) throw platform::ProcessExit(1);
  return answer;
}

// An absolute `path` replaces the current folder. The clean-up is purely textual and follows no
// links: in /w, "x/../demo" becomes /w/demo even when x does not exist.
std::filesystem::path resolveInCurrentFolder(context::Context& context, const std::string& path) {
  return (context.paths.currentFolder() / path).lexically_normal();
}

// Only ENOENT counts as missing. A link that leads nowhere, or a path that cannot be examined,
// counts as present, so firstMissingFolder never names it for removal.
bool isMissing(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The outermost folder of `path` that does not exist yet, which is what a
// failed creation takes away again; nullopt when `path` exists.
std::optional<std::filesystem::path> firstMissingFolder(const std::filesystem::path& path) {
  if (!isMissing(path)) return std::nullopt;
  std::filesystem::path missing = path;
  // Climbs while the parent is missing too. For /w/existing/new/project with only /w/existing on
  // disk, it moves to /w/existing/new and stops there. The first two conditions end the climb at
  // the root or at the start of a relative path.
  while (missing.has_relative_path() && missing.parent_path() != missing && isMissing(missing.parent_path()))
    missing = missing.parent_path();
  return missing;
}

// Gives "mytest" for "com.kovane.app.mytest" and the whole name when it has no dot.
std::string lastNamePart(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

// A destination typed as "demo/" keeps its slash through normalisation; it is dropped for the
// closing message. The size check in the loop keeps a lone "/" intact.
std::string withoutClosingSeparator(std::filesystem::path path) {
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed) {
  CreateOptions options;
  options.auth = parsed.text("auth");
  options.branch = parsed.text("branch");
  options.checkout = parsed.text("checkout");
  options.destination = parsed.text("destination");
  options.repository = parsed.text("repository");
  options.version = parsed.text("version");
  options.name = parsed.arg(0);
  options.dryRun = parsed.boolean("dry-run");
  return options;
}

std::string repositoryUrl(std::string_view text, std::string_view gitBaseUrl) {
  // This test has to come first, since a full URL also contains "/" and would otherwise be taken
  // for an organisation and repository pair.
  if (text.find("://") != std::string_view::npos) return std::string(text);
  std::string url(gitBaseUrl);
  if (text.find('/') == std::string_view::npos) url += "kovane/";
  return url.append(text).append(".git");
}

std::string ensureGitRepositoryUri(context::Context& context, const CreateOptions& options,
                                   std::string& commit) {
  std::string repository = options.repository;
  if (repository.empty()) {
    // Without input the catalogue would be loaded for a question that cannot be asked.
    terminal::refuseQuestionWithoutInput(context.environment, "Starter", "-r");
    std::vector<market::Starter> starters = market::fetchStarters(context);
    std::vector<std::string> choices{customRepository};
    for (const market::Starter& starter : starters) choices.push_back(starter.DisplayName);
    std::string defaultChoice = starters.empty() ? std::string{} : starters.front().DisplayName;
    prompt::Selection selection =
        prompt::promptSelect(context.prompter, "Starter", choices, defaultChoice, 10, "-r");
    if (!selection.ok()) terminal::Fatal(selection.error, "Starter select error: ");
    if (selection.choice == customRepository) {
      repository = customRepository;
    } else {
      auto chosen = std::find_if(starters.begin(), starters.end(), [&](const market::Starter& starter) {
        return starter.DisplayName == selection.choice;
      });
      if (chosen != starters.end()) {
        repository = chosen->Data.GitUrl;
        if (commit.empty()) commit = market::findLatestHash(context, chosen->Data.Version);
      }
    }
  }
  if (repository == customRepository) {
    repository = askUntilAccepted(
        context, "Custom repository", "", "",
        [](const std::string& text) -> std::optional<std::string> {
          if (util::trimSpace(text).size() < 3) return "Repository name can not be empty";
          return std::nullopt;
        },
        "-r");
    repository = std::string(util::trimSpace(repository));
  }
  return repositoryUrl(repository, remote::GitUrl(context.environment));
}

std::string ensureNameArg(context::Context& context, const CreateOptions& options) {
  return askUntilAccepted(
      context, "Project name", options.name, defaultProjectName,
      [](const std::string& text) -> std::optional<std::string> {
        // Compares single bytes with fixed ranges, so the result does not depend on the locale,
        // and an accented letter in UTF-8 is refused.
        bool valid = text.size() >= 3 && std::all_of(text.begin(), text.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
                     });
        if (valid) return std::nullopt;
        return "Name '" + text +
               "' is not valid. Use at least 3 lowercase letters, digits or dot (.) symbols: ";
      },
      "the first argument");
}

std::string ensureDestination(context::Context& context, const CreateOptions& options,
                              const std::string& name) {
  std::string defaultValue =
      options.destination.empty() && !name.empty() ? lastNamePart(name) : std::string{};
  return askUntilAccepted(
      context, "Destination folder", options.destination, defaultValue,
      [&context](const std::string& text) -> std::optional<std::string> {
        if (util::trimSpace(text).size() < 2)
          return "Destination folder must be at least 2 characters long: ";
        // A link counts as existing even when it leads nowhere: nothing is created
        // through it.
        struct stat status {};
        if (::lstat(resolveInCurrentFolder(context, text).c_str(), &status) == 0)
          return "Destination folder '" + text + "' already exists: ";
        if (errno != ENOENT) return "Folder '" + text + "' could not be created: ";
        return std::nullopt;
      },
      "-d");
}

std::string ensureVersion(context::Context& context, const CreateOptions& options) {
  return askUntilAccepted(
      context, "Application version", options.version, defaultVersion,
      [](const std::string& text) -> std::optional<std::string> {
        if (store::parseSemanticVersion(text)) return std::nullopt;
        return "Version '" + text + "' is not valid: ";
      },
      "-v");
}

void runCreate(context::Context& context, const CreateOptions& options) {
  context.err("\n");
  std::string commit = options.checkout;
  std::string url = ensureGitRepositoryUri(context, options, commit);
  std::string name = ensureNameArg(context, options);
  std::string destination = ensureDestination(context, options, name);
  std::string version = ensureVersion(context, options);
  remote::Credentials credentials;
  if (!options.auth.empty()) credentials = remote::EnsureAuth(context, options.auth, "-a");

  std::filesystem::path folder = resolveInCurrentFolder(context, destination);
  if (options.dryRun) {
    return showCreatePlan(context, url, withoutClosingSeparator(folder), credentials, options.branch, commit,
                          name, version);
  }
  context.err("\nInitializing project...\n");
  std::optional<std::filesystem::path> created = firstMissingFolder(folder);
  std::string absolute;
  try {
    cloneAndProcessRepo(context, url, folder, credentials, options.branch, commit);
    processGradleProperties(context, folder / "gradle.properties", name, version);
    if (!folder.is_absolute()) terminal::Fatal("the current folder is unknown", "Error creating project");
    absolute = withoutClosingSeparator(folder);
  } catch (...) {
    // The destination did not exist before: removing what was made of it
    // loses nothing of the user's and lets the same command run again.
    std::error_code ignored;
    if (created) std::filesystem::remove_all(*created, ignored);
    throw;
  }
  context.err("Project created in '" + absolute + "'\n\n");
  // The project is made; which sandbox it runs on is a question a script answers when it knows,
  // and the next project command links it, as it links any unlinked project.
  if (terminal::noInput(context.environment) && needsSandboxLink(context, folder)) {
    context.err(
        "Project not linked to a sandbox (KOVANE_CLI_NO_INPUT set): link it with 'kovane project "
        "sandbox NAME'\n");
    return;
  }
  ensureProjectDataExists(context, std::nullopt, folder,
                          "A sandbox is required for your project, create one?");
}

command::Command createCommand() {
  return {
      .name = "create",
      .usage = "Create new project",
      .flags =
          {
              {.names = "auth, a",
               .usage = "Authentication token for basic authentication (user:password).",
               .kind = command::Flag::Kind::Text,
               .secret = true},
              {.names = "branch, b", .usage = "Branch to checkout.", .kind = command::Flag::Kind::Text},
              {.names = "checkout, c",
               .usage = "Commit hash to checkout.",
               .kind = command::Flag::Kind::Text},
              {.names = "destination, dest, d",
               .usage = "Destination path.",
               .kind = command::Flag::Kind::Text},
              {.names = "repository, repo, r",
               .usage = "Repository path. Format: <kovane repo> or <organisation>/<repo> or <full repo url>",
               .kind = command::Flag::Kind::Text},
              {.names = "version, ver, v",
               .usage = "Version number. Format: 1.0.0-SNAPSHOT",
               .kind = command::Flag::Kind::Text},
              command::dryRunFlag(),
          },
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::project
