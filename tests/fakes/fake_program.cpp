/*
 * Writes the recording shell script and reads back what it left behind. The file names and the NUL
 * separators are a contract between the script and the readers below, so both sides must change
 * together.
 */
#include "fakes/fake_program.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "support/file_text.hpp"

namespace kovane::testing {
namespace {

// The per-run files are overwritten while `runs` grows, so details exist for the last run only.
// The argument file is emptied first, so a run without arguments leaves it empty. The signal comes
// last, when all records are written.
constexpr std::string_view script = R"(#!/bin/sh
name=$(basename "$0")
record="$KOVANE_FAKE_RECORD/$name"
: > "$record.args"
for argument in "$@"; do printf '%s\0' "$argument" >> "$record.args"; done
pwd -P > "$record.cwd"
env -0 > "$record.env"
echo $$ > "$record.pid"
if [ -z "$KOVANE_FAKE_LEAVE_STDIN" ] && [ ! -t 0 ]; then cat > "$record.stdin"; fi
echo "$name" >> "$KOVANE_FAKE_RECORD/runs"
echo "out of $name"
echo "err of $name" >&2
for jar in $KOVANE_FAKE_JARS; do mkdir -p build/libs && : > "build/libs/$jar"; done
if [ -n "$KOVANE_FAKE_SIGNAL" ]; then kill -s "$KOVANE_FAKE_SIGNAL" $$; fi
exit "${KOVANE_FAKE_STATUS:-0}"
)";

// Every piece must end in a NUL; text after the last one is dropped. Empty arguments survive as
// empty pieces.
std::vector<std::string> splitAtNul(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    pieces.push_back(text.substr(start, end - start));
  }
  return pieces;
}

}  // namespace

void writeFakeProgram(const std::filesystem::path& path) {
  writeText(path, script);
  ::chmod(path.c_str(), 0755);
}

FakeRun readFakeRun(const std::filesystem::path& records, const std::string& name) {
  FakeRun run;
  const std::filesystem::path base = records / name;
  // A failed expectation does not stop the function, so the lines below still run for a program
  // that never started.
  EXPECT_TRUE(std::filesystem::exists(base.string() + ".pid")) << name << " did not run";
  run.args = splitAtNul(readText(base.string() + ".args"));
  run.cwd = readText(base.string() + ".cwd");
  if (!run.cwd.empty() && run.cwd.back() == '\n') run.cwd.pop_back();
  for (const std::string& entry : splitAtNul(readText(base.string() + ".env"))) {
    // Only the first '=' separates, so A=b=c gives A the value b=c.
    std::size_t equals = entry.find('=');
    run.env[entry.substr(0, equals)] = equals == std::string::npos ? "" : entry.substr(equals + 1);
  }
  run.input = readText(base.string() + ".stdin");
  std::string pid = readText(base.string() + ".pid");
  // The conversion stops at the newline that `echo` wrote after the number.
  run.pid = pid.empty() ? 0 : std::stol(pid);
  return run;
}

std::vector<std::string> fakeRuns(const std::filesystem::path& records) {
  std::vector<std::string> names;
  std::istringstream lines(readText(records / "runs"));
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

}  // namespace kovane::testing
