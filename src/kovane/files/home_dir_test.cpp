/*
 * Checks the order in which findHomeDir asks its sources and that HomePaths keeps its first
 * answer. HOME comes from a fake environment, but the password database is the machine's own, so
 * the user running the tests needs an entry there.
 */
#include "kovane/files/home_dir.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "kovane/files/home_paths.hpp"
#include "support/test_context.hpp"

namespace kovane::files {
namespace {

TEST(HomeDir, TakesHomeAsItStands) {
  for (const std::string home : {"/home/someone", "/home/with space/", "relative/home", "/"}) {
    testing::FakeEnvironment environment;
    environment.set("HOME", home);
    HomeDirLookup lookup = findHomeDir(environment);
    EXPECT_EQ(lookup.path, home);
    EXPECT_EQ(lookup.error, "");
  }
}

TEST(HomeDir, WithoutHomeAsksThePasswordDatabase) {
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  for (bool set : {false, true}) {
    testing::FakeEnvironment environment;
    // An empty HOME must fall through to the database just as a missing one does.
    if (set) environment.set("HOME", "");
    EXPECT_EQ(findHomeDir(environment).path, entry->pw_dir);
  }
}

TEST(HomeDir, IsWorkedOutOnceAndTheSameForEveryThread) {
  testing::FakeEnvironment environment;
  environment.set("HOME", "/first");
  HomePaths paths(environment);
  std::vector<std::string> seen(16);
  {
    // The threads join when this block ends, so `seen` is complete before it is compared.
    std::vector<std::jthread> threads;
    for (auto& value : seen) threads.emplace_back([&] { value = paths.home().string(); });
  }
  for (const auto& value : seen) EXPECT_EQ(value, "/first");
  // Changed after the first lookup, so a second lookup would show as /second.
  environment.set("HOME", "/second");
  EXPECT_EQ(paths.home(), "/first");
  EXPECT_EQ(paths.store(), "/first/.kovane");
}

TEST(HomeDir, GetHomeDirIsThePathsHomeFolder) {
  testing::TestContext test;
  EXPECT_EQ(GetHomeDir(test.paths), test.paths.home().string());
}

}  // namespace
}  // namespace kovane::files
