/*
 * Packs a sandbox's folder into a ZIP archive and turns such an archive back into a sandbox. A
 * backup lists the tree first, so the progress bar has its total before writing starts. A restore
 * goes in stages: check the entry names and sum the sizes, sweep the folders of dead restores,
 * unpack into a temporary folder whose name carries this process's ID, then rename the result into
 * place. That ID links restoreSandbox to removeAbandonedRestores, which reads it back to tell a
 * dead restore from a running one.
 */
#include "kovane/store/sandbox_backup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "kovane/archive/unzip.hpp"
#include "kovane/archive/zip_archive.hpp"
#include "kovane/archive/zip_library.hpp"
#include "kovane/archive/zip_writer.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/remove_tree.hpp"
#include "kovane/files/temporary_folder.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/terminal/progress_bar.hpp"

namespace kovane::store {
namespace fs = std::filesystem;
namespace {

constexpr std::chrono::milliseconds redrawInterval{200};
// restoreSandbox appends the process ID and a dash to this prefix, and removeAbandonedRestores
// parses them back, so the name format must change in both at once.
constexpr std::string_view restorePrefix = ".kovane-restore-";

std::unique_ptr<terminal::ProgressBar> startBar(context::Context& context, std::string prefix,
                                                std::int64_t total) {
  auto bar =
      std::make_unique<terminal::ProgressBar>(context.terminal, std::move(prefix), total, redrawInterval);
  if (terminal::jsonOutput(context.environment)) bar->hide();
  bar->start();
  return bar;
}

// The archive's top folder, which every entry lies in, and the bytes its
// files declare; ends the process for an archive that is no sandbox backup.
std::pair<std::string, std::uint64_t> inspectBackup(const fs::path& path) {
  std::string loadError;
  const archive::ZipLibrary* zip = archive::loadZipLibrary(loadError);
  if (zip == nullptr) terminal::Fatal(loadError, "Could not open zip file: ");
  archive::ZipArchive backup(*zip, path);
  if (!backup.isOpen()) terminal::Fatal(backup.error(), "Could not open zip file: ");
  std::string top;
  std::uint64_t bytes = 0;
  const zip_int64_t count = zip->getNumEntries(backup.get(), 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* name = zip->getName(backup.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    std::string_view entry = name != nullptr ? name : "";
    std::string_view first = entry.substr(0, entry.find('/'));
    if (index == 0) top = first;
    // The second test catches entries without a '/': for 'demo/home/a' `first` is 'demo', 4 of 11
    // characters, while for 'notes.txt' it is the whole entry, which lies in no folder. An
    // unreadable name counts as empty and is refused the same way.
    if (first != top || first.size() == entry.size()) {
      terminal::Fatal(fmt::format("entry '{}' lies outside its top folder '{}'", entry, top),
                      fmt::format("'{}' is no sandbox backup:", path.string()));
    }
    // The sizes only feed the progress bar's total, so an entry of unknown size is left out of the
    // sum instead of ending the restore.
    zip_stat_t stat{};
    if (zip->statIndex(backup.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0 && !entry.ends_with('/'))
      bytes += stat.size;
  }
  // Without entries `top` stays empty. Its name is checked because it becomes a path component,
  // and the sandbox's name when the caller gives none.
  if (top.empty() || !isSandboxName(top)) {
    terminal::Fatal(top.empty() ? "it is empty" : fmt::format("its top folder '{}' names no sandbox", top),
                    fmt::format("'{}' is no sandbox backup:", path.string()));
  }
  return {top, bytes};
}

// Reached twice in restoreSandbox: from the early check, before anything is unpacked, and from the
// final rename, when the name was taken during the unpacking.
[[noreturn]] void refuseExisting(const std::string& name) {
  throw platform::ProcessExit(
      1, fmt::format(
             "Could not restore sandbox '{}': a sandbox of that name exists (delete it, or restore under "
             "another name)\n",
             name));
}

}  // namespace

fs::path defaultBackupPath(context::Context& context, const std::string& name) {
  const std::time_t now = std::chrono::system_clock::to_time_t(context.clock.now());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return context.paths.store() / "backups" / fmt::format("{}-{}.zip", name, stamp);
}

void backupSandbox(context::Context& context, const std::string& name, const fs::path& output) {
  const fs::path folder = getSandboxesDir(context) / name;
  auto entries = archive::listTree(folder, name);
  if (!entries) terminal::Fatal(entries.error(), fmt::format("Could not back up sandbox '{}':", name));
  std::uint64_t total = 0;
  for (const auto& entry : *entries) total += entry.size;
  std::error_code error;
  if (output.has_parent_path()) fs::create_directories(output.parent_path(), error);
  if (error) {
    terminal::Fatal(fmt::format("mkdir {}: {}", output.parent_path().string(), error.message()),
                    fmt::format("Could not back up sandbox '{}':", name));
  }
  auto bar = startBar(context, "Backing up sandbox ", static_cast<std::int64_t>(total));
  // writeZip reports a fraction of the whole, while the bar counts bytes: with 4000 bytes listed,
  // 0.25 sets the bar to 1000.
  auto written = archive::writeZip(*entries, output, [&](double fraction) {
    bar->setValue(static_cast<std::int64_t>(fraction * static_cast<double>(total)));
  });
  if (!written) terminal::Fatal(written.error(), fmt::format("Could not back up sandbox '{}':", name));
  bar->setValue(static_cast<std::int64_t>(total));
  bar->finish();
}

void removeAbandonedRestores(context::Context& context) {
  std::error_code error;
  for (fs::directory_iterator it(getSandboxesDir(context), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(restorePrefix)) continue;
    // <prefix><process ID>-<six random characters>
    const std::string_view rest = std::string_view(name).substr(restorePrefix.size());
    long pid = 0;
    try {
      // '.kovane-restore-4211-Ab3xYz' gives 4211. Where no number stands there, or one too large
      // for a long, stol throws and the folder is left alone.
      pid = std::stol(std::string(rest.substr(0, rest.find('-'))));
    } catch (const std::exception&) {
      continue;
    }
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves that it
    // is gone: EPERM means that it runs under another user, so its folder stays. IDs of zero or
    // below are skipped first, since kill takes them for process groups.
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    files::removeTree(it->path());
  }
}

std::string restoreSandbox(context::Context& context, const fs::path& backup, const std::string& name) {
  const auto [top, bytes] = inspectBackup(backup);
  const std::string target = name.empty() ? top : name;
  if (!isSandboxName(target))
    terminal::Fatal("it is no plain folder name", fmt::format("Invalid sandbox name '{}':", target));
  if (Exists(context, target)) refuseExisting(target);
  removeAbandonedRestores(context);

  const fs::path sandboxes = getSandboxesDir(context);
  std::string error;
  // Made inside the sandboxes folder so that the final rename stays within one file system; rename
  // cannot move a folder across two.
  auto temporary =
      files::TemporaryFolder::create(sandboxes, fmt::format("{}{}-", restorePrefix, ::getpid()), error);
  if (!temporary) terminal::Fatal(error, fmt::format("Could not restore sandbox '{}':", target));

  std::atomic<std::uint64_t> written{0};
  {
    auto bar = startBar(context, "Restoring sandbox ", static_cast<std::int64_t>(bytes));
    // Unzip keeps this thread busy, so a second one carries the byte count to the bar every 50 ms.
    // It is declared after `bar`: if an exception leaves the block, the jthread is stopped and
    // joined before the bar it uses is destroyed.
    std::jthread follow([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        bar->setValue(static_cast<std::int64_t>(written.load()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    archive::Unzip(backup, temporary->path(), 0, nullptr, {.createFolders = true, .bytesWritten = &written});
    follow.request_stop();
    // Once joined, the other thread no longer uses the bar, so this one may set the last count and
    // finish it.
    follow.join();
    bar->setValue(static_cast<std::int64_t>(written.load()));
    bar->finish();
  }

  const fs::path unpacked = temporary->path() / top;
  std::error_code status;
  // symlink_status does not follow links, so a link named .kovane is refused; a failed lookup is
  // no regular file either.
  if (!fs::is_regular_file(fs::symlink_status(unpacked / ".kovane", status))) {
    terminal::Fatal(fmt::format("'{}/.kovane' is not there", top),
                    fmt::format("'{}' is no sandbox backup:", backup.string()));
  }
  // Never over a sandbox made meanwhile.
  if (::renameat2(AT_FDCWD, unpacked.c_str(), AT_FDCWD, (sandboxes / target).c_str(), RENAME_NOREPLACE) !=
      0) {
    if (errno == EEXIST || errno == ENOTEMPTY) refuseExisting(target);
    terminal::Fatal(platform::osError("rename", unpacked, errno),
                    fmt::format("Could not restore sandbox '{}':", target));
  }
  return target;
}

}  // namespace kovane::store
