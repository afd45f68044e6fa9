/*
 * Builds one matcher from a fixed set of ignore lines and runs a table of paths through `leftOut`,
 * comparing each answer with the expected one. Several names appear both as a folder and as a
 * file, or both at the top and deeper, since the answer depends on both.
 */
#include "kovane/commands/project/watch_ignore.hpp"

#include <gtest/gtest.h>

namespace kovane::commands::project {
namespace {

TEST(WatchIgnore, LeavesOutTheToolsOwnPathsAndWhatTheTopGitignoreNames) {
  // The blanks after `local.properties` are deliberate: the last row expects the bare name to
  // match.
  WatchIgnore ignore(
      {"# a comment", "", "*.log", "/out/", "docs/*.tmp", "generated/", "!kept.log", "local.properties  "});
  struct Case {
    const char* path;
    bool folder;
    bool leftOut;
  };
  const Case cases[] = {
      {"build", true, true},
      {"build/libs/app.jar", false, true},
      {"build", false, false},  // a file of that name is the project's own
      {"src/build", true, false},
      {".gradle", true, true},
      {".git", true, true},
      {".git/index", false, true},
      {".kovane", false, true},
      {"src/.kovane", false, false},
      {"src/Main.java", false, false},
      {"app.log", false, true},
      {"src/deep/trace.log", false, true},
      {"kept.log", false, true},  // exceptions are not honoured
      {"out", true, true},
      {"out", false, false},
      {"src/out", true, false},  // anchored to the top
      {"docs/a.tmp", false, true},
      {"docs/sub/a.tmp", false, false},
      {"src/generated", true, true},
      {"src/generated", false, false},
      {"local.properties", false, true},
  };
  // The path is streamed so that a failure names its row.
  for (const Case& c : cases) EXPECT_EQ(ignore.leftOut(c.path, c.folder), c.leftOut) << c.path;
}

}  // namespace
}  // namespace kovane::commands::project
