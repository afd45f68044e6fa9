/*
 * Stores one process identity as a TOML record and gives it back only for the process ID it was
 * written with. readRunningProcess answers a mismatch with an identity whose start text is empty,
 * and keptIdentity turns that into no value.
 */
#include "kovane/store/running_process.hpp"

#include <system_error>

#include "kovane/context/context.hpp"
#include "kovane/files/data_file.hpp"
#include "kovane/files/home_dir.hpp"

namespace kovane::store {

std::filesystem::path getRunningProcessPath(context::Context& context) {
  return std::filesystem::path(files::GetHomeDir(context.paths)) / ".kovane" / "running-process";
}

void writeRunningProcess(context::Context& context, const platform::ProcessIdentity& identity) {
  files::writeTomlRecord(getRunningProcessPath(context),
                         RunningProcessData{identity.pid, identity.started, identity.leadsGroup ? 1 : 0});
}

void clearRunningProcess(context::Context& context) {
  // The error_code overload does not throw, so removing a file that is not there passes silently.
  std::error_code ignored;
  std::filesystem::remove(getRunningProcessPath(context), ignored);
}

std::optional<platform::ProcessIdentity> keptIdentity(context::Context& context, std::int64_t pid) {
  std::error_code missing;
  if (!std::filesystem::exists(getRunningProcessPath(context), missing)) return std::nullopt;
  platform::ProcessIdentity identity = readRunningProcess(context, pid);
  if (identity.started.empty()) return std::nullopt;
  return identity;
}

platform::ProcessIdentity readRunningProcess(context::Context& context, std::int64_t pid) {
  auto data = files::readTomlRecord<RunningProcessData>(getRunningProcessPath(context));
  // With 5000 in the file and 4242 asked for, the result is 4242 with an empty start text and no
  // group.
  if (data.PID != pid || data.started.empty()) return {pid, {}, false};
  return {pid, data.started, data.group == 1};
}

}  // namespace kovane::store
