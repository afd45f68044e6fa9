#include "kovane/commands/sandbox/status.hpp"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/duration.hpp"
#include "kovane/remote/server_probe.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::sandbox {
namespace {

// Service managers' statuses: 3 for a service that does not run.
constexpr int notRunningStatus = 3;

struct PortReport {
  std::string url{};
  bool answers{};
  std::int64_t status = 0;
  std::int64_t milliseconds = 0;
  std::string error{};
  KOVANE_FIELDS(PortReport, url, answers, status, milliseconds, error)
};

struct StatusReport {
  std::string name{};
  std::string distro{};
  std::string state{};  // "running", "stopped" or "stale"
  std::int64_t pid = 0;
  std::string started{};  // RFC 3339, UTC; empty when not known
  std::int64_t uptimeSeconds = 0;
  PortReport management{};
  PortReport information{};
  std::string home{};
  KOVANE_FIELDS(StatusReport, name, distro, state, pid, started, uptimeSeconds, management, information, home)
};

PortReport reportOf(const std::string& url, const remote::ProbeResult& probe) {
  return {url, probe.answered, probe.status, probe.took.count(), probe.error};
}

// Both ports at once: a port that nothing listens on refuses at once, one that hangs costs its limit once.
void probePorts(context::Context& context, StatusReport& report) {
  remote::ProbeResult management, information;
  std::thread other([&] { management = remote::probeServer(context, remote::localManagementUrl); });
  information = remote::probeServer(context, remote::informationUrl);
  other.join();
  report.management = reportOf(remote::localManagementUrl, management);
  report.information = reportOf(remote::informationUrl, information);
}

std::string portLine(const char* label, const PortReport& port) {
  if (!port.answers) return fmt::format("{:<14}{} does not answer ({})\n", label, port.url, port.error);
  return fmt::format("{:<14}{} answers with {} ({} ms)\n", label, port.url, port.status, port.milliseconds);
}

void printReport(context::Context& context, const StatusReport& report) {
  std::string text;
  text += fmt::format("{:<14}{}\n",
                      "Sandbox:", report.name.empty() ? "none is recorded as running" : report.name);
  if (!report.distro.empty()) text += fmt::format("{:<14}{}\n", "Distribution:", report.distro);
  text += fmt::format("{:<14}{}\n", "State:", report.state);
  if (report.pid != 0) text += fmt::format("{:<14}{}\n", "PID:", report.pid);
  if (!report.started.empty()) {
    text += fmt::format("{:<14}{}", "Started:", report.started);
    if (report.state == "running") {
      text += fmt::format(" (up {})", remote::formatDuration(std::chrono::seconds(report.uptimeSeconds)));
    }
    text += "\n";
  }
  text += portLine("Management:", report.management);
  text += portLine("Information:", report.information);
  if (!report.home.empty()) text += fmt::format("{:<14}{}\n", "Home:", report.home);
  context.err(text);
}

}  // namespace

StatusOptions parseStatusOptions(const command::ParsedCommand& parsed) { return {parsed.arg(0)}; }

void runStatus(context::Context& context, const StatusOptions& options) {
  if (!options.name.empty() && !store::Exists(context, options.name)) {
    throw platform::ProcessExit(1, fmt::format("No sandbox is named '{}'\n", options.name));
  }
  store::RecordedSandbox recorded = store::readRecordedSandbox(context);
  StatusReport report;
  report.name = options.name;
  report.state = "stopped";
  if (recorded.running() && (report.name.empty() || report.name == recorded.record.Running)) {
    report.name = recorded.record.Running;
    report.state = "running";
    report.pid = recorded.record.PID;
  } else if (!recorded.stoppedByItself.empty() &&
             (report.name.empty() || report.name == recorded.stoppedByItself)) {
    report.name = recorded.stoppedByItself;
    report.state = "stale";
    report.pid = recorded.identity->pid;
  }
  if (report.pid != 0 && recorded.identity) {
    if (auto started = context.processes.startTime(*recorded.identity)) {
      report.started =
          json::Timestamp::fromTimePoint(std::chrono::floor<std::chrono::seconds>(*started)).text();
      report.uptimeSeconds = std::max<std::int64_t>(
          0, std::chrono::floor<std::chrono::seconds>(context.clock.now() - *started).count());
    }
  }
  if (!report.name.empty() && store::Exists(context, report.name)) {
    report.distro = store::ReadSandboxData(context, report.name).Distro;
    report.home = store::GetSandboxHomePath(context, report.name).string();
  }
  probePorts(context, report);
  if (terminal::jsonOutput(context.environment)) {
    terminal::printResult(context.terminal, context.environment, report);
  } else {
    printReport(context, report);
  }
  if (report.state != "running") throw platform::ProcessExit(notRunningStatus);
}

command::Command statusCommand() {
  return {
      .name = "status",
      .usage = "Show whether the sandbox runs",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runStatus(context, parseStatusOptions(parsed)); },
      .argsUsage = "[NAME]",
      .hidden = true,
      .argsHint = command::ValueHint::SandboxName,
      .description =
          "Reports the recorded sandbox, or the named one: its distribution, its state (`running`, "
          "`stopped`, or `stale` when the record named a start that had ended, which is then cleared), "
          "its process ID, start time and uptime, whether the management (4848) and information (2609) "
          "ports answer and how long each took, and its home. Ends with status 0 when it runs, 3 when "
          "it does not, 1 on an error.",
  };
}

}  // namespace kovane::commands::sandbox
