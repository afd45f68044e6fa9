#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/platform/process_runner.hpp"

// Beside the running-sandbox record, which keeps only the sandbox's name and a
// process ID, `~/.kovane/running-process` keeps what tells the recorded process
// apart from a later one given the same ID, so that a stop never signals a
// process that the start did not launch.
namespace kovane::store {

struct RunningProcessData {
  std::int64_t PID = 0;
  std::string started{};   // platform::ProcessIdentity::started
  std::int64_t group = 0;  // 1 when the process leads a group whose members belong to the start

  static constexpr std::array tomlFields{
      files::TomlField<RunningProcessData>{"PID", &RunningProcessData::PID},
      files::TomlField<RunningProcessData>{"started", &RunningProcessData::started},
      files::TomlField<RunningProcessData>{"group", &RunningProcessData::group}};
};

std::filesystem::path getRunningProcessPath(context::Context& context);
void writeRunningProcess(context::Context& context, const platform::ProcessIdentity& identity);
// Removes the kept identity (a cleared record needs none); a failure is of no consequence.
void clearRunningProcess(context::Context& context);
// The identity kept for the recorded process ID; without one that names this
// ID, an identity that matches no process (nothing is then signalled).
platform::ProcessIdentity readRunningProcess(context::Context& context, std::int64_t pid);
// The identity kept for the recorded process ID, when there is one (a record
// written by hand or by an older version has none); a missing file is left missing.
std::optional<platform::ProcessIdentity> keptIdentity(context::Context& context, std::int64_t pid);

}  // namespace kovane::store
