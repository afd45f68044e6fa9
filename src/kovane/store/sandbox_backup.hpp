#pragma once

#include <filesystem>
#include <string>

#include "kovane/context/context_fwd.hpp"

// A sandbox's backup is one ZIP archive of its folder (data file and server
// home, modes and links kept) under a top folder of the sandbox's name.
namespace kovane::store {

// ~/.kovane/backups/<name>-<UTC time as 20270103T184500Z>.zip
std::filesystem::path defaultBackupPath(context::Context& context, const std::string& name);

// Writes the backup of the sandbox `name` (which exists) to `output`, with a
// progress bar over the bytes of its files; replaces `output` atomically. Any
// failure ends the process and leaves `output` as it was.
void backupSandbox(context::Context& context, const std::string& name, const std::filesystem::path& output);

// Recreates a sandbox from a backup under `name`, or under the name it was
// backed up with when `name` is empty, and gives that name. The archive is
// unpacked with every rule a distribution's is (nothing outside the
// destination, no write through a link, no set-ID bits, the size checks) into
// a hidden temporary folder of the sandboxes folder, and renamed into place
// only when complete: a failure, an interruption or a kill leaves no sandbox.
// An existing sandbox of that name is never touched: the restore ends instead.
std::string restoreSandbox(context::Context& context, const std::filesystem::path& archive,
                           const std::string& name);

// Removes what restores killed before their end left in the sandboxes folder.
void removeAbandonedRestores(context::Context& context);

}  // namespace kovane::store
