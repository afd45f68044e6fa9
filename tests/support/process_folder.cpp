/*
 * Compares the link the kernel keeps to a process's current folder with the resolved form of the
 * given folder; a failed lookup counts as no match.
 */
#include "support/process_folder.hpp"

#include <string>
#include <system_error>

namespace kovane::testing {

bool WorksIn(pid_t pid, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path current =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
  if (error) return false;
  std::filesystem::path expected = std::filesystem::weakly_canonical(folder, error);
  return !error && current == expected;
}

}  // namespace kovane::testing
