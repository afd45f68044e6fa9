/*
 * Collects the checks of the store, the libraries, the network and any extra sources, runs them in
 * parallel under one time limit and reports the results. The checks are built one group after
 * another on the calling thread, and only their work runs in parallel. The report is text or one
 * JSON document, depending on the environment, and a failure is turned into exit status 1 once the
 * report is out.
 */
#include "kovane/commands/doctor/doctor.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "kovane/commands/doctor/checks.hpp"
#include "kovane/commands/doctor/parallel_checks.hpp"
#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::doctor {

std::string formatReport(const std::vector<CheckResult>& results) {
  std::string out;
  for (const CheckResult& result : results) {
    // Any state other than `ok` and `fail` is shown as `skip`.
    std::string state = result.state == "ok" ? "ok" : result.state == "fail" ? "FAIL" : "skip";
    // The state is padded to five columns, so names line up: `ok` gets three more spaces and
    // `FAIL` one, before the space that separates them from the name.
    out += fmt::format("{:<5} {}: {}\n", state, result.name, result.detail);
    // The empty text padded to five columns puts `fix:` right under the name.
    if (result.failed() && !result.fix.empty()) out += fmt::format("{:<5} fix: {}\n", "", result.fix);
  }
  return out;
}

void runDoctor(context::Context& context, const std::vector<CheckSource>& more) {
  std::vector<Check> checks = storeChecks(context);
  // The loop keeps the returned vector alive until it ends, so its checks can be moved out instead
  // of copied.
  for (Check& check : libraryChecks()) checks.push_back(std::move(check));
  for (Check& check : networkChecks(context)) checks.push_back(std::move(check));
  for (const CheckSource& source : more) {
    for (Check& check : source(context)) checks.push_back(std::move(check));
  }
  // The checks are moved away here; from now on only the results count.
  std::vector<CheckResult> results = runInParallel(std::move(checks), checkLimit);
  bool anyFailed =
      std::any_of(results.begin(), results.end(), [](const CheckResult& r) { return r.failed(); });
  if (terminal::jsonOutput(context.environment)) {
    DoctorReport report;
    report.checks = results;
    terminal::printResult(context.terminal, context.environment, report);
  } else {
    context.out(formatReport(results));
  }
  // Thrown last, since nothing after it would run and the report must be printed first. Skipped
  // checks do not count as failures.
  if (anyFailed) throw platform::ProcessExit(1);
}

// The extra sources are moved into the action, so they live as long as the command that holds it.
command::Command doctorCommand(std::vector<CheckSource> more) {
  return {
      .name = "doctor",
      .usage = "Check the store, the libraries, TLS, proxies and endpoints",
      .action = [more = std::move(more)](context::Context& context,
                                         const command::ParsedCommand&) { runDoctor(context, more); },
      .hidden = true,
      .description =
          "Runs every check at once, each within 2 s, and prints one line per check: `ok`, `FAIL` or "
          "`skip`, its name and what it found, and below a failure the fix (the command to run, the "
          "package to install or the setting to change). The checks: the store (`~/.kovane` can be "
          "written, every sandbox's data file and the running-sandbox record can be read, no stray "
          "entries, no stale record), each distribution's server script and `jdk` folder, the libraries "
          "opened at run time (with their versions), the TLS certificates in force, the proxy in force for "
          "each endpoint (for git as libgit2 chooses it, git's configuration before the variables) and "
          "whether it answers, and whether the artifact repository, the marketplace and "
          "the management and information endpoints answer (and accept the credentials given); in a project "
          "folder, whether its Gradle wrapper can be run and the sandbox it is linked to exists. Ends with "
          "status 0 when every check passes, 1 otherwise; "
          "with `KOVANE_CLI_OUTPUT=json`, prints one document `{\"checks\":[{\"name\",\"state\",\"detail\","
          "\"fix\"}...]}`.",
  };
}

}  // namespace kovane::commands::doctor
