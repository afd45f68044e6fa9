#include "kovane/commands/project/watch.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "kovane/commands/project/gradle_task.hpp"
#include "kovane/commands/project/sandbox_link.hpp"
#include "kovane/commands/project/sandbox_start_offer.hpp"
#include "kovane/commands/project/watch_ignore.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/tree_watch.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"
#include "kovane/platform/interrupt_catcher.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/store/server_wait.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::project {
namespace {

using Milliseconds = std::chrono::milliseconds;

// A burst of saves is one change once this long has passed without another.
constexpr Milliseconds quiet{300};
// How often a wait looks for Ctrl+C.
constexpr Milliseconds turn{100};
constexpr std::size_t namedChanges = 3;

// One run, for programs.
struct WatchRun {
  std::string time{};
  std::vector<std::string> changed{};  // the first three
  std::int64_t changes = 0;
  std::int64_t status = 0;
  std::int64_t milliseconds = 0;
  KOVANE_FIELDS(WatchRun, time, changed, changes, status, milliseconds)
};

std::string localTime(std::chrono::system_clock::time_point when) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
}

std::string changesText(const std::vector<std::string>& changed) {
  if (changed.empty()) return "first run";
  std::string text;
  for (std::size_t i = 0; i < changed.size() && i < namedChanges; ++i)
    text += (i > 0 ? ", " : "") + changed[i];
  if (changed.size() > namedChanges) text += fmt::format(" and {} more", changed.size() - namedChanges);
  return text;
}

// Asks once to start the project's sandbox, detached, and waits until it answers.
void offerStart(context::Context& context, const std::string& name) {
  std::optional<store::StartWait> wait = store::startWaitFor(context, true);
  offerToStartSandbox(context, name,
                      fmt::format("Sandbox '{}' is not running, do you want to start it?", name), true, wait);
}

// Runs the deploy task in a process group of its own, so that a first Ctrl+C
// reaches the watch alone; a second is passed on to the wrapper.
int deployOnce(context::Context& context, const ProjectData& data,
               const platform::InterruptCatcher& interrupts) {
  platform::StartOptions options = gradleTaskOptions(context, data, "deploy");
  options.ownGroup = true;
  context.err(fmt::format("Deploying to sandbox '{}'...\n", data.Sandbox));
  context.terminal.flush();
  platform::StartResult started = context.processes.Start(options);
  if (!started.ok()) {
    terminal::Fatal(started.error, fmt::format("Could not start process: {}", options.program.string()));
  }
  bool passedOn = false;
  for (;;) {
    if (std::optional<int> status = started.child->waitFor(turn)) return *status;
    if (!passedOn && interrupts.count() >= 2) {
      started.child->interrupt();
      passedOn = true;
    }
  }
}

// The changes of the next burst: nothing until the first, then all that come
// until none has for `quiet`. Empty once Ctrl+C has come.
std::vector<std::string> nextBurst(files::TreeWatch& watch, const platform::InterruptCatcher& interrupts) {
  std::vector<std::string> changed;
  auto add = [&](const std::vector<std::string>& more) {
    for (const std::string& path : more) {
      if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
    }
  };
  while (changed.empty()) {
    if (interrupts.caught()) return {};
    add(watch.changes(turn));
  }
  for (;;) {
    std::vector<std::string> more = watch.changes(quiet);
    if (interrupts.caught()) return {};
    if (more.empty()) return changed;
    add(more);
  }
}

}  // namespace

WatchOptions parseWatchOptions(const command::ParsedCommand& parsed) { return {sandboxArgument(parsed)}; }

void runWatch(context::Context& context, const WatchOptions& options) {
  const std::filesystem::path folder = context.paths.currentFolder();
  std::optional<ProjectData> data =
      ensureProjectDataExists(context, options.sandbox, folder,
                              "A sandbox is required to deploy the project, do you want to create one?");
  if (!data) return;
  offerStart(context, data->Sandbox);

  WatchIgnore ignore = WatchIgnore::forProject(folder);
  std::string error;
  // Watched before the first run, so that a save during it counts.
  std::unique_ptr<files::TreeWatch> watch = files::TreeWatch::open(
      folder, [&](const std::string& relative, bool isFolder) { return ignore.leftOut(relative, isFolder); },
      error);
  if (!watch) throw platform::ProcessExit(1, fmt::format("Cannot watch the project folder: {}\n", error));
  platform::InterruptCatcher interrupts;
  std::vector<std::string> changed;
  for (;;) {
    const auto began = context.clock.now();
    int status = deployOnce(context, *data, interrupts);
    auto took = std::chrono::duration_cast<Milliseconds>(context.clock.now() - began);
    if (terminal::jsonOutput(context.environment)) {
      WatchRun run{json::Timestamp::fromTimePoint(std::chrono::floor<std::chrono::seconds>(began)).text(),
                   std::vector<std::string>(
                       changed.begin(),
                       changed.begin() + static_cast<std::ptrdiff_t>(std::min(changed.size(), namedChanges))),
                   static_cast<std::int64_t>(changed.size()), status, took.count()};
      context.out(json::encodeCompact(run) + "\n");
    } else {
      context.err(fmt::format("{} {}: {} in {}\n", localTime(began), changesText(changed),
                              status == 0 ? "deployed" : fmt::format("failed with status {}", status),
                              store::formatAnswerTime(took)));
    }
    context.terminal.flush();
    if (interrupts.caught()) return;
    changed = nextBurst(*watch, interrupts);
    if (changed.empty()) return;
  }
}

command::Command watchCommand() {
  return {
      .name = "watch",
      .usage = "Deploy the project on every save",
      .needs = {command::Needs::ProjectFolder},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runWatch(context, parseWatchOptions(parsed)); },
      .argsUsage = "[SANDBOX]",
      .hidden = true,
      .argsHint = command::ValueHint::SandboxName,
      .description =
          "Resolves the sandbox link as `project deploy` does, offers once to start the sandbox (detached, "
          "waiting until it answers), then runs the wrapper's deploy task, and again after every change "
          "below "
          "the project folder once 300 ms have passed without another, one run at a time. It leaves out "
          "`build/`, `.gradle/`, `.git/`, the project data file and what the top `.gitignore` names. Each "
          "run "
          "ends with one line on standard error (for programs, one JSON line on standard output): the time, "
          "the first three changed files and their count, the wrapper's status and how long it took. Ctrl+C "
          "ends the watch with status 0 once the current run has ended; a second one ends the run too.",
      .settings = {store::startWaitSetting()},
  };
}

}  // namespace kovane::commands::project
