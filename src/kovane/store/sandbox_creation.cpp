/*
 * Settles which sandbox a command works on and builds a new one when the user asks for it.
 * EnsureSandboxExists matches a name, offers a list or asks, and hands over to
 * SandboxCreateWizard, which settles name and version before it makes the folder. From there the
 * order matters: createSandbox claims the name through the data file and marks the creation as
 * unfinished, the distribution and the home follow, and the mark is cleared last. A ProcessExit in
 * between undoes the claim, while a killed run is left to reclaimAbandonedCreates.
 */
#include "kovane/store/sandbox_creation.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/copy_tree.hpp"
#include "kovane/files/remove_tree.hpp"
#include "kovane/files/temporary_folder.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/creation_mark.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/distro_versions.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/dry_run.hpp"
#include "kovane/terminal/no_input.hpp"
#include "kovane/util/index_of.hpp"
#include "kovane/util/text.hpp"
#include "kovane/util/utf8.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

// Fatal puts a space of its own between this text and the error, so the message shows two after
// the colon; a test expects exactly that.
constexpr const char* copyFailure = "Could not copy home folder from distro: ";
constexpr std::string_view partialHomePrefix = ".home-";
constexpr int lastDefaultNumber = 999;

// Compares exactly, case included: 'sandbox1' does not take 'Sandbox1'.
bool nameTaken(const std::string& name, const std::vector<Sandbox>& sandboxes) {
  return std::any_of(sandboxes.begin(), sandboxes.end(),
                     [&](const Sandbox& sandbox) { return sandbox.Name == name; });
}

// Copies left behind by a killed run.
void removePartialHomes(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    if (it->path().filename().string().starts_with(partialHomePrefix)) files::removeTree(it->path());
  }
}

// A dry run that would create a sandbox stops there: nothing is created.
[[noreturn]] void endWithPlan(context::Context& context, std::string_view text) {
  // Leaves by exception with status 0 and no error text, so callers' destructors still run and
  // code after the call is not reached.
  terminal::printPlan(context.terminal, context.environment, text, {{"dryRun", true}, {"sandbox", nullptr}});
  throw platform::ProcessExit(0, "");
}

}  // namespace

EnsuredSandbox EnsureSandboxExists(context::Context& context, std::string_view firstArgument,
                                   std::string_view noneMessage, std::string_view selectMessage,
                                   bool announce, Creation creation) {
  std::vector<Sandbox> sandboxes = listSandboxes(context);
  for (const Sandbox& sandbox : sandboxes) {
    if (!firstArgument.empty() && sandbox.Name == firstArgument) return {sandbox, false};
  }
  // Without input the question cannot be put; a name was given, so what is wrong is the name.
  if (!firstArgument.empty()) {
    terminal::refuseQuestionWithoutInput(
        context.environment, fmt::format("Sandbox '{}' does not exist", firstArgument), "the first argument");
  }
  if (!sandboxes.empty()) {
    // The create option sits at index 0, so sandbox i is option i + 1, and options[1], the first
    // sandbox, is the default. With two sandboxes, the third option has position 2 and gives
    // sandboxes[1].
    std::vector<std::string> options{std::string(createNewSandboxOption)};
    for (const Sandbox& sandbox : sandboxes)
      options.push_back(fmt::format("{} ( {} )", sandbox.Name, sandbox.Distro));
    prompt::Selection selection =
        prompt::promptSelect(context.prompter, selectMessage, options, options[1], 0, "the first argument");
    if (!selection.ok()) terminal::Fatal(selection.error, "Select failed: ");
    if (selection.choice != createNewSandboxOption) {
      std::ptrdiff_t position = util::IndexOf(selection.choice, options);
      if (position < 1) terminal::Fatal("no such option: " + selection.choice, "Select failed: ");
      return {sandboxes[static_cast<std::size_t>(position - 1)], false};
    }
  } else if (!prompt::PromptBool(context.prompter, noneMessage, true)) {
    return {std::nullopt, false};
  }
  // Stands after both questions, so a dry run asks them as a real run would, and before the
  // wizard, which would already write to the store.
  if (creation == Creation::PlannedOnly) {
    endWithPlan(context, "A real run would create a new sandbox\n");
  }
  // The name the user first gave is not passed on: the wizard asks for a name and offers the first
  // free default.
  return {SandboxCreateWizard(context, "", "", announce), true};
}

Sandbox SandboxCreateWizard(context::Context& context, const std::string& name, const std::string& version,
                            bool announce, const std::filesystem::path& distroFile) {
  // A killed create's sandbox would hold its name (the very create that is run again) and has no home.
  reclaimAbandonedCreates(context);
  std::string settledName = ensureUniqueNameArg(context, name);
  std::string settledVersion =
      distroFile.empty() ? ensureVersionCorrect(context, version) : distroFileVersion(distroFile, version);
  CreatedSandbox created = createSandbox(context, settledName, settledVersion);
  const Sandbox& sandbox = created.sandbox;
  try {
    EnsuredDistro distro = EnsureDistroExists(context, sandbox.Distro, distroFile);
    CopyHomeFolder(context, distro.Path, sandbox.Name);
    // Cleared only once the home is in place. Clearing it earlier would make a run killed during
    // the download or the copy look like a finished sandbox.
    clearCreationMark(context, sandbox.Name);
  } catch (const platform::ProcessExit&) {
    // A sandbox without its home would keep the name and start a server with no home.
    removeCreatedSandbox(context, created);
    throw;
  }
  if (announce) {
    context.err(fmt::format("\nSandbox '{}' created with distro '{}'.\n", sandbox.Name, sandbox.Distro));
  }
  return sandbox;
}

std::optional<std::string> validateNewSandboxName(const std::string& answer,
                                                  const std::vector<Sandbox>& sandboxes) {
  // Trimming counts for the length alone; the later checks see the answer as typed. '  ab  ' is
  // too short, while ' abc' passes even when 'abc' is taken.
  if (util::trimSpace(answer).size() < 3) return "Sandbox name must be at least 3 characters long";
  // The data files hold nothing else: such a name could not be read back.
  if (!util::isValidUtf8(answer)) return "Sandbox name must be valid UTF-8";
  if (isStoreName(answer))
    return "Sandbox name must not start with '.kovane': the store keeps its own files under such names";
  // Such a name would reach outside the sandboxes folder or name no folder at all.
  if (!isSandboxName(answer)) return "Sandbox name must not contain '/' or a NUL character";
  if (nameTaken(answer, sandboxes)) return fmt::format("Sandbox with name '{}' already exists: ", answer);
  return std::nullopt;
}

std::string ensureUniqueNameArg(context::Context& context, const std::string& name) {
  // The list is a snapshot: another process may take the name after this check, which is why
  // createSandbox claims it again on disk.
  std::vector<Sandbox> sandboxes = listSandboxes(context);
  auto validator = [&](const std::string& answer) { return validateNewSandboxName(answer, sandboxes); };
  std::string answer =
      prompt::PromptString(context.prompter, "Sandbox name", name, getFirstValidSandboxName(sandboxes),
                           validator, "the first argument");
  // An abandoned question hands back the refused starting value.
  if (auto refusal = validator(answer)) terminal::Fatal(*refusal, "Could not create sandbox:");
  return answer;
}

// With Sandbox1 and Sandbox3 listed, the loop stops at Sandbox2. When all 999 are taken it runs
// out with 'Sandbox999' still in `name`, which the validator in ensureUniqueNameArg then refuses
// as taken.
std::string getFirstValidSandboxName(const std::vector<Sandbox>& sandboxes) {
  std::string name;
  for (int number = 1; number <= lastDefaultNumber; ++number) {
    name = fmt::format("Sandbox{}", number);
    if (!nameTaken(name, sandboxes)) break;
  }
  return name;
}

CreatedSandbox createSandbox(context::Context& context, const std::string& name, const std::string& version) {
  if (!isSandboxName(name))
    terminal::Fatal(fmt::format("'{}' is no sandbox name", name), "Could not create dir: ");
  const fs::path folder = getSandboxesDir(context) / name;
  CreatedSandbox created{{name, formatDistroVersion(version, platform::GetCurrentOs(), true)}, false};
  // An existing folder is no error, since it may lack a data file. `madeFolder` remembers the
  // difference, so that a failed creation removes only what it made.
  if (::mkdir(folder.c_str(), 0755) == 0) {
    created.madeFolder = true;
  } else if (errno != EEXIST) {
    terminal::Fatal(platform::osError("mkdir", folder, errno), "Could not create dir: ");
  }
  // The data file claims the name: another create of it may have run since the name was checked.
  if (!claimSandboxData(context, created.sandbox)) {
    throw platform::ProcessExit(1, fmt::format("Sandbox with name '{}' already exists\n", name));
  }
  // Marked only after the claim has succeeded, so a create that lost the name never marks the
  // other one's sandbox. That loser also removes nothing, as the folder now belongs to the winner.
  markCreation(context, name, created.madeFolder);
  return created;
}

void removeCreatedSandbox(context::Context& context, const CreatedSandbox& created) {
  const fs::path folder = getSandboxesDir(context) / created.sandbox.Name;
  // A folder made by this run goes as a whole. One that was found keeps its other contents and
  // loses just the data file, which frees the name again; a data file already gone counts as
  // success. An empty `failure` means that nothing went wrong.
  std::string failure = created.madeFolder ? files::removeTree(folder)
                        : ::unlink((folder / ".kovane").c_str()) == 0 || errno == ENOENT
                            ? std::string{}
                            : platform::osError("remove", folder / ".kovane", errno);
  if (!created.madeFolder) clearCreationMark(context, created.sandbox.Name);
  terminal::Warn(context.terminal, failure,
                 fmt::format("Could not remove the sandbox '{}' left unfinished:", created.sandbox.Name));
}

void CopyHomeFolder(context::Context& context, const fs::path& distroPath, const std::string& name) {
  const fs::path home = GetSandboxHomePath(context, name);
  if (home.empty()) terminal::Fatal(fmt::format("'{}' is no sandbox name", name), copyFailure);
  struct stat status {};
  // lstat does not follow links, so even a link that leads nowhere counts as a home and is left as
  // it is.
  if (::lstat(home.c_str(), &status) == 0 || errno != ENOENT) return;

  const fs::path sandboxFolder = home.parent_path();
  removePartialHomes(sandboxFolder);
  std::string error;
  // Created in the sandbox's own folder, so that the rename below stays within one file system and
  // the home appears in one step, complete.
  auto partial = files::TemporaryFolder::create(sandboxFolder, partialHomePrefix, error);
  if (!partial) terminal::Fatal(error, copyFailure);
  const fs::path copy = partial->path() / "home";
  // copyTree gives an empty text on success, and Fatal returns for an empty text; otherwise the
  // rename below would never be reached.
  terminal::Fatal(files::copyTree(distroPath / "home", copy), copyFailure);
  if (::rename(copy.c_str(), home.c_str()) != 0) {
    terminal::Fatal(platform::osError("rename", home, errno), copyFailure);
  }
}

void refuseCreationInDryRun(context::Context& context) {
  if (!listSandboxes(context).empty()) return;
  endWithPlan(context, "No sandboxes found: a real run would offer to create one\n");
}

}  // namespace kovane::store
