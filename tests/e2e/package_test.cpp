// The Debian package as cpack builds it from this build, unpacked with dpkg-deb
// into a scratch root and used from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "kovane/cli/command_tree.hpp"
#include "kovane/cli/help_layout.hpp"
#include "kovane/version.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// Whether `entry` stands in `text` on its own: after a blank, before a blank or a line end.
bool showsEntry(const std::string& text, const std::string& entry) {
  // `at` is the blank before the entry, so the character behind it is at + 1 + size. For "--out"
  // in " --output --out\n" the first hit is at 0 and finds 'p' at 6, which is a longer name; the
  // search goes on from 1, hits at 9 and finds the line end at 15, so the entry counts. A comma
  // behind the entry does not count, which is why callers turn commas into blanks first.
  for (std::size_t at = text.find(" " + entry); at != std::string::npos;
       at = text.find(" " + entry, at + 1)) {
    std::size_t after = at + 1 + entry.size();
    if (after == text.size() || text[after] == ' ' || text[after] == '\n') return true;
  }
  return false;
}

// Building the package is slow, so the suite builds and unpacks it once and the tests share it
// through the static members. They only read it; a test that changed the unpacked root would
// change what the tests after it see.
class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = new TempDir;
    // cpack reads the configuration of the build under test and writes into the scratch folder, so
    // the build folder gains no package.
    RunResult built = runTool(KOVANE_CPACK, {"--config", std::string(KOVANE_BUILD_DIR) + "/CPackConfig.cmake",
                                             "-G", "DEB", "-B", (scratch->path() / "out").string()});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch->path() / "out")) {
      if (entry.path().extension() == ".deb") package = new fs::path(entry.path());
    }
    // A failed assertion leaves this function only. The null package is what tells SetUp to skip
    // the tests.
    ASSERT_NE(package, nullptr) << "cpack wrote no .deb";
    RunResult extracted = runTool("/usr/bin/dpkg-deb", {"-x", package->string(), root().string()});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
  }

  static void TearDownTestSuite() {
    // Deleting null does nothing, so this also holds after a setup that stopped before it found a
    // package. The scratch folder goes last, since the package lies in it.
    delete package;
    package = nullptr;
    delete scratch;
    scratch = nullptr;
  }

  static fs::path root() { return scratch->path() / "root"; }

  static RunResult runTool(const std::string& program, const std::vector<std::string>& args,
                           std::map<std::string, std::string> env = {}) {
    // emplace keeps a value that is already there, so a caller's own PATH or HOME in `env` wins
    // over these two. HOME is the scratch folder, which keeps the developer's own settings out of
    // the tools' results.
    if (const char* path = std::getenv("PATH")) env.emplace("PATH", path);
    env.emplace("HOME", scratch->path().string());
    return runProgram(program, args, env, "", scratch->path(), std::chrono::seconds(120));
  }

  static std::string field(const std::string& name) {
    RunResult result = runTool("/usr/bin/dpkg-deb", {"--field", package->string(), name});
    // Takes the line ends off the tail: "1.2\n" has its last other character at 2, so 3 characters
    // stay. For a field that is absent the search gives npos, npos + 1 is 0, and the result is
    // empty.
    return result.out.substr(0, result.out.find_last_not_of('\n') + 1);
  }

  void SetUp() override {
    if (package == nullptr) GTEST_SKIP() << "no package";
  }

  static TempDir* scratch;
  static fs::path* package;
};

TempDir* DebianPackage::scratch = nullptr;
fs::path* DebianPackage::package = nullptr;

TEST_F(DebianPackage, CarriesTheVersionAndTheLibrariesOpenedAtRunTime) {
  EXPECT_EQ(field("Package"), "kovane");
  EXPECT_EQ(field("Version"), config::version);
  std::string depends = field("Depends");
  // Opened with dlopen, so only the declaration names them; each with a lowest version.
  for (const char* library : {"libcurl4 (>= ", "libzip4 (>= ", "libgit2-", "zlib1g (>= ", "libdeflate0 (>= "}) {
    // libgit2 is looked for by its prefix alone, because Debian writes that library's version into
    // the package name itself.
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
  EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << "the linked libraries, from dpkg-shlibdeps";
  // The keyring's library is opened when present; stored logins go to a private file without it.
  EXPECT_EQ(depends.find("libsecret"), std::string::npos) << depends;
  // A recommendation is installed by default but can be left out, which fits a library the tool
  // works without.
  EXPECT_NE(field("Recommends").find("libsecret-1-0 (>= "), std::string::npos) << field("Recommends");
}

TEST_F(DebianPackage, InstallsTheToolWhereDebianLooksForIt) {
  for (const char* file :
       {"usr/bin/kovane", "usr/share/man/man1/kovane.1.gz", "usr/share/bash-completion/completions/kovane",
        "usr/share/zsh/vendor-completions/_kovane", "usr/share/fish/vendor_completions.d/kovane.fish"}) {
    EXPECT_TRUE(fs::is_regular_file(root() / file)) << file;
  }
  EXPECT_FALSE(fs::exists(root() / "usr/share/zsh/site-functions"));  // not in Debian zsh's fpath

  // Started from the unpacked root, so this is the packaged binary and not the one in the build
  // folder.
  RunResult version = runTool((root() / "usr/bin/kovane").string(), {"--version"});
  EXPECT_EQ(version.out, std::string("Kovane CLI version ") + config::version + "\n");
  EXPECT_EQ(version.status, 0);
}

// Debian's own check of a package: no error and no warning (information is left to read).
TEST_F(DebianPackage, LintianFindsNoErrorOrWarning) {
  // Without --fail-on, lintian's exit status would not turn on warnings. The search for the level
  // marks below names the cause in the output.
  RunResult checked = runTool("/usr/bin/lintian", {"--fail-on", "error,warning", package->string()});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  for (const char* level : {"E: ", "W: "}) {
    EXPECT_EQ(checked.out.find(level), std::string::npos) << checked.out;
  }
  for (const char* file : {"usr/share/doc/kovane/copyright", "usr/share/doc/kovane/changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(root() / file)) << file;
  }
}

TEST_F(DebianPackage, ManualPageShowsEveryCommandAndFlagWithoutRoffWarnings) {
  // The width of 200 keeps long usage lines on one line, which the searches for whole lines below
  // depend on. --warnings sends the formatter's complaints to the error stream, so that stream has
  // to be empty.
  RunResult page =
      runTool("/usr/bin/man", {"--warnings", "-l", (root() / "usr/share/man/man1/kovane.1.gz").string()},
              {{"MANPAGER", "cat"}, {"MANWIDTH", "200"}, {"LANG", "C.UTF-8"}});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.err, "");
  const std::string& text = page.out;
  EXPECT_NE(text.find(std::string("Kovane CLI ") + config::version), std::string::npos);
  for (const char* heading : {"SYNOPSIS", "GLOBAL OPTIONS", "COMMANDS", "PROJECT COMMANDS",
                              "SCRIPTS AND CI JOBS", "EXTENSIONS", "ENVIRONMENT", "FILES", "EXIT STATUS"}) {
    // Headings start in the first column and fill their line, so the same word within a paragraph
    // does not match.
    EXPECT_NE(text.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  }

  // Every command as the help lists it, each with its aliases and flags within its entry; the hidden
  // ones, which no help lists, only in the section on extensions, with all their flags.
  std::size_t extensionsStart = text.find("\nEXTENSIONS\n");
  ASSERT_NE(extensionsStart, std::string::npos);
  std::string documented = text.substr(0, extensionsStart);
  std::string extensions = text.substr(extensionsStart, text.find("\nENVIRONMENT\n") - extensionsStart);
  TestContext test;
  // The command tree comes from the code the tool itself is built of, so a command or flag added
  // there without an entry in the manual fails here.
  command::Command application = cli::buildApplication(test.context());
  for (const command::Command& group : application.subcommands) {
    for (const command::Command& leaf : group.subcommands) {
      std::string fullName = "kovane " + group.name + " " + leaf.name;
      std::string usage = cli::commandUsageLine(leaf, fullName);
      std::size_t start = documented.find("       " + usage + "\n");
      if (group.hidden || leaf.hidden) {
        EXPECT_EQ(start, std::string::npos) << fullName << " is hidden";
        // The flags are made visible on a copy, because the section on extensions shows a hidden
        // command with its hidden flags in the usage line too.
        command::Command shown = leaf;
        for (command::Flag& flag : shown.flags) flag.hidden = false;
        std::size_t documentedAt = extensions.find(" " + cli::commandUsageLine(shown, fullName) + "\n");
        ASSERT_NE(documentedAt, std::string::npos) << fullName << " among the extensions";
        // The entry ends where the next " kovane " begins. Starting two characters on steps over
        // the blank that opens this entry, which would otherwise be found again. Behind the last
        // entry nothing is found, and substr then takes the rest of the section.
        std::string entry =
            extensions.substr(documentedAt, extensions.find(" kovane ", documentedAt + 2) - documentedAt);
        for (const command::Flag& flag : leaf.flags) {
          EXPECT_TRUE(showsEntry(entry, cli::flagEntryName(flag))) << fullName << " " << flag.names;
        }
        continue;
      }
      ASSERT_NE(start, std::string::npos) << fullName;
      // The line end before this entry lies in front of `start`, so the search can only find a
      // later usage line.
      std::string entry = text.substr(start, text.find("\n       kovane ", start + 1) - start);
      if (!leaf.aliases.empty()) {
        std::string aliases = leaf.aliases.size() == 1 ? "Alias: " : "Aliases: ";
        for (std::size_t i = 0; i < leaf.aliases.size(); ++i)
          aliases += (i > 0 ? ", " : "") + leaf.aliases[i];
        EXPECT_NE(entry.find(aliases + ".\n"), std::string::npos) << fullName << ": " << aliases;
      }
      for (const command::Flag& flag : leaf.flags) {
        // Checked both ways: a visible flag has to be in the entry, and a hidden one must not be.
        EXPECT_EQ(showsEntry(entry, cli::flagEntryName(flag)), !flag.hidden) << fullName << " " << flag.names;
        if (flag.hidden) {
          std::size_t flagAt = extensions.find("\n       " + cli::flagEntryName(flag) + "\n");
          ASSERT_NE(flagAt, std::string::npos) << flag.names << " among the extensions";
          // groff may widen any blank of a justified line, "Taken  by" too.
          std::size_t takenBy = extensions.find("Taken ", flagAt);
          // The list of commands ends at the first full stop that closes a line, so stops within a
          // line do not cut it short.
          std::string users = extensions.substr(takenBy, extensions.find(".\n", takenBy) - takenBy);
          std::replace(users.begin(), users.end(), ',', ' ');
          // A long list is filled and justified over several lines: one blank between words.
          std::replace(users.begin(), users.end(), '\n', ' ');
          // unique moves the kept characters to the front and erase cuts off what is left behind.
          // "Taken by kovane a b,\n       kovane c d" has become "Taken by kovane a b kovane c d"
          // after this, and each full name can be found between blanks.
          users.erase(
              std::unique(users.begin(), users.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
              users.end());
          EXPECT_TRUE(showsEntry(users, fullName)) << fullName << " takes " << flag.names << ": " << users;
        }
      }
    }
  }

  // Taken from the README's tables.
  for (const char* entry : {"KOVANE_CLI_REMOTE_URL", "NO_COLOR", "~/.kovane/sandboxes/<name>/.kovane"}) {
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
  }
}

}  // namespace
}  // namespace kovane::testing
