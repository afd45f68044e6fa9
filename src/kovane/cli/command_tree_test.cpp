#include "kovane/cli/command_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "kovane/cli/dispatch.hpp"
#include "kovane/cli/test_argument_list.hpp"
#include "support/expect_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::cli {
namespace {

void forEachLeaf(const command::Command& command, const std::string& path,
                 const std::function<void(const command::Command&, const std::string&)>& visit) {
  if (command.subcommands.empty()) visit(command, path);
  for (const command::Command& subcommand : command.subcommands)
    forEachLeaf(subcommand, path.empty() ? subcommand.name : path + " " + subcommand.name, visit);
}

TEST(CommandTree, ALeafThatTalksToTheServerEndsItsFlagsWithTheCredentialsFlags) {
  testing::TestContext test;
  int remote = 0;
  forEachLeaf(
      buildApplication(test.context()), "", [&](const command::Command& leaf, const std::string& path) {
        if (std::find(leaf.needs.begin(), leaf.needs.end(), command::Needs::Remote) == leaf.needs.end())
          return;
        ++remote;
        ASSERT_GE(leaf.flags.size(), 3u) << path;
        const command::Flag* last = &leaf.flags[leaf.flags.size() - 3];
        EXPECT_EQ(last[0].names, "auth, a") << path;
        EXPECT_TRUE(last[0].secret && !last[0].hidden) << path;
        EXPECT_TRUE(last[1].hidden && last[2].hidden) << path;
        int authFlags = 0;
        for (const command::Flag& flag : leaf.flags) authFlags += flag.names == "auth, a";
        EXPECT_EQ(authFlags, 1) << path;
      });
  EXPECT_GT(remote, 0);
}

// The check comes before the leaf does anything: nothing is asked, linked or started.
TEST(CommandTree, AProjectLeafOutsideAProjectFolderEndsBeforeItRuns) {
  for (const char* leaf : {"build", "clean", "deploy", "install", "shell", "sandbox"}) {
    testing::TestContext test;
    ArgumentList words({"kovane", "project", leaf});
    command::Command application = buildApplication(test.context());
    platform::ProcessExit exit =
        testing::exitOf([&] { dispatch(test.context(), application, words.argc(), words.argv()); });
    EXPECT_EQ(exit.status(), 0) << leaf;
    EXPECT_EQ(exit.errorText(), "Not a valid project folder\n") << leaf;
    EXPECT_EQ(test.terminal.combined(), "") << leaf;
    EXPECT_TRUE(test.fakeProcesses.starts.empty()) << leaf;
    EXPECT_FALSE(std::filesystem::exists(test.paths.currentFolder() / ".kovane")) << leaf;
  }
}

}  // namespace
}  // namespace kovane::cli
