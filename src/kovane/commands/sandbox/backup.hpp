#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct BackupOptions {
  std::string name;
  std::string output;  // empty: the default path in the backups folder
  bool running = false;
};

BackupOptions parseBackupOptions(const command::ParsedCommand& parsed);
void runBackup(context::Context& context, const BackupOptions& options);
command::Command backupCommand();

}  // namespace kovane::commands::sandbox
